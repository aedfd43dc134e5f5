#include "decimation.h"

#include <algorithm>
#include <cmath>

namespace trend {

ColumnDecimator::ColumnDecimator(std::int64_t fromMs, std::int64_t toMs, int columns,
                                 std::int64_t gapMs)
    : m_out(static_cast<std::size_t>(std::max(columns, 0))),
      m_from(fromMs),
      m_to(toMs),
      m_gap(gapMs) {
  if (columns > 0 && toMs > fromMs)
    m_perMs = static_cast<double>(columns) / static_cast<double>(toMs - fromMs);
}

void ColumnDecimator::add(const TrendPoint& p) {
  if (p.timeMs >= m_to || m_perMs == 0) return;
  if (!std::isfinite(p.value)) {
    m_havePrevious = false;  // a break: the line does not go through it
    return;
  }
  if (p.timeMs >= m_from) {
    const int columns = static_cast<int>(m_out.size());
    auto c = static_cast<int>(static_cast<double>(p.timeMs - m_from) * m_perMs);
    c = std::clamp(c, 0, columns - 1);
    Column& col = m_out[static_cast<std::size_t>(c)];
    if (col.empty) {
      col.empty = false;
      col.minimum = col.maximum = col.first = col.last = p.value;
      col.joined = m_havePrevious && (m_gap <= 0 || p.timeMs - m_previousTime <= m_gap);
    } else {
      col.minimum = std::min(col.minimum, p.value);
      col.maximum = std::max(col.maximum, p.value);
      col.last = p.value;
    }
  }
  m_previousTime = p.timeMs;
  m_havePrevious = true;
}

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
