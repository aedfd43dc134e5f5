/*
 * Thins a trace by cutting it into nearly equal stretches and keeping two values of each.
 */
#include "web/tracepoints.h"

#include <algorithm>

namespace web {

std::vector<float> tracePoints(std::span<const float> values, int maxPoints) {
  const std::size_t n = values.size();
  const std::size_t most = static_cast<std::size_t>(std::max(2, maxPoints));
  if (n <= most) return {values.begin(), values.end()};
  const std::size_t stretches = most / 2;
  std::vector<float> points;
  points.reserve(stretches * 2);
  for (std::size_t s = 0; s < stretches; ++s) {
    // 1000 values for 512 points make 256 stretches of 3 or 4: the first is [0, 3), the next [3,
    // 7). None is empty, as n exceeds most.
    const std::size_t from = s * n / stretches, to = (s + 1) * n / stretches;
    const auto [low, high] = std::minmax_element(values.begin() + from, values.begin() + to);
    if (low < high) {
      points.push_back(*low);
      points.push_back(*high);
    } else {
      points.push_back(*high);
      points.push_back(*low);
    }
  }
  return points;
}

}  // namespace web
