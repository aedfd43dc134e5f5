#include "decimation.h"

#include <algorithm>
#include <cmath>

namespace trend {

std::vector<Column> decimate(std::span<const TrendPoint> points, std::int64_t fromMs,
                             std::int64_t toMs, int columns, std::int64_t gapMs) {
  std::vector<Column> out(static_cast<std::size_t>(std::max(columns, 0)));
  if (columns <= 0 || toMs <= fromMs || points.empty()) return out;
  const auto byTime = [](const TrendPoint& p, std::int64_t t) { return p.timeMs < t; };
  auto it = std::lower_bound(points.begin(), points.end(), fromMs, byTime);
  const auto end = std::lower_bound(it, points.end(), toMs, byTime);
  const double span = static_cast<double>(toMs - fromMs);
  const double perMs = static_cast<double>(columns) / span;
  const bool haveBefore = it != points.begin() && std::isfinite((it - 1)->value);
  std::int64_t previousTime = haveBefore ? (it - 1)->timeMs : 0;
  bool havePrevious = haveBefore;
  for (; it != end; ++it) {
    const TrendPoint& p = *it;
    if (!std::isfinite(p.value)) {
      havePrevious = false;  // a break: the line does not go through it
      continue;
    }
    auto c = static_cast<int>(static_cast<double>(p.timeMs - fromMs) * perMs);
    c = std::clamp(c, 0, columns - 1);
    Column& col = out[static_cast<std::size_t>(c)];
    if (col.empty) {
      col.empty = false;
      col.minimum = col.maximum = col.first = col.last = p.value;
      col.joined = havePrevious && (gapMs <= 0 || p.timeMs - previousTime <= gapMs);
    } else {
      col.minimum = std::min(col.minimum, p.value);
      col.maximum = std::max(col.maximum, p.value);
      col.last = p.value;
    }
    previousTime = p.timeMs;
    havePrevious = true;
  }
  return out;
}

bool valueRange(std::span<const Column> columns, double& low, double& high) {
  bool any = false;
  for (const Column& c : columns) {
    if (c.empty || !std::isfinite(c.minimum) || !std::isfinite(c.maximum)) continue;
    low = any ? std::min(low, c.minimum) : c.minimum;
    high = any ? std::max(high, c.maximum) : c.maximum;
    any = true;
  }
  return any;
}

}  // namespace trend
