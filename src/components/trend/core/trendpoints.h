#pragma once
// The points of one pen: time-ordered samples, bounded in number. Older points go first when the
// bound is reached, in chunks, so appending stays cheap on average.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace trend {

struct TrendPoint {
  std::int64_t timeMs = 0;  // UTC, ms since the epoch
  double value = 0;
};

class PointSeries {
 public:
  explicit PointSeries(std::size_t capacity = 200'000) : m_capacity(capacity ? capacity : 1) {}

  // A point older than the newest is put in its place, so the series stays in time order.
  void append(TrendPoint point);
  // `older` (in time order) goes before what the series holds, as far as the bound allows: the
  // newest of them are kept.
  void prepend(std::span<const TrendPoint> older);
  void clear() { m_points.clear(); }
  // A smaller bound drops the oldest points at once.
  void setCapacity(std::size_t capacity);

  std::span<const TrendPoint> points() const { return m_points; }
  std::size_t size() const { return m_points.size(); }
  bool empty() const { return m_points.empty(); }
  std::size_t capacity() const { return m_capacity; }

 private:
  void trim();

  std::vector<TrendPoint> m_points;
  std::size_t m_capacity;
};

}  // namespace trend
