/*
 * Keeps one pen's samples sorted by time and within a capacity. Live samples come in at the back
 * through append, recorded ones at the front through prepend; both rely on the vector staying
 * sorted, though prepend does not check its input.
 */
#include "trendpoints.h"

#include <algorithm>

namespace trend {

void PointSeries::append(TrendPoint point) {
  if (m_points.empty() || m_points.back().timeMs <= point.timeMs) {
    m_points.push_back(point);
  } else {
    // A clock step back: keep time order (after the points of the same millisecond).
    const auto at =
        std::upper_bound(m_points.begin(), m_points.end(), point.timeMs,
                         [](std::int64_t t, const TrendPoint& p) { return t < p.timeMs; });
    m_points.insert(at, point);
  }
  trim();
}

void PointSeries::prepend(std::span<const TrendPoint> older) {
  if (older.empty()) return;
  // A full series takes nothing, so history never pushes out newer points.
  const std::size_t room = m_capacity > m_points.size() ? m_capacity - m_points.size() : 0;
  const std::size_t taken = std::min(room, older.size());
  if (taken == 0) return;
  m_points.insert(m_points.begin(), older.end() - static_cast<std::ptrdiff_t>(taken), older.end());
}

void PointSeries::setCapacity(std::size_t capacity) {
  m_capacity = capacity ? capacity : 1;
  if (m_points.size() > m_capacity)
    m_points.erase(m_points.begin(), m_points.end() - static_cast<std::ptrdiff_t>(m_capacity));
}

void PointSeries::trim() {
  if (m_points.size() <= m_capacity) return;
  // Drop an eighth at once: one move per many appends.
  const std::size_t drop = std::max<std::size_t>(m_points.size() - m_capacity, m_capacity / 8);
  m_points.erase(m_points.begin(),
                 m_points.begin() + static_cast<std::ptrdiff_t>(std::min(drop, m_points.size())));
}

}  // namespace trend
