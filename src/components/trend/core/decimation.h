#pragma once
// Decimation for drawing: the points of a time window reduced to one entry per pixel column (its
// minimum, maximum, first and last value), so drawing costs the width, not the number of points.

#include <cstdint>
#include <span>
#include <vector>

#include "trendpoints.h"

namespace trend {

struct Column {
  bool empty = true;
  double minimum = 0, maximum = 0;
  double first = 0, last = 0;  // the column's first and last point in time
  // The line comes from the previous point (in an earlier column or before the window): it is no
  // more than the gap limit older than this column's first point.
  bool joined = false;
};

// The columns of [fromMs, toMs) over `columns` pixels; column i covers
// [from + i·span/columns, from + (i+1)·span/columns). Points are in time order. Two consecutive
// points further apart than `gapMs` are not joined (a gap in the recording); gapMs <= 0 joins
// every pair. A point whose value is no number is a break: nothing is drawn for it and the line
// does not go through it (a new run starts with one).
std::vector<Column> decimate(std::span<const TrendPoint> points, std::int64_t fromMs,
                             std::int64_t toMs, int columns, std::int64_t gapMs);

// The same, fed one point at a time in time order (a store read as it streams, in memory of the
// columns alone). Points before the window only tell whether the first column joins; points at or
// after its end are passed over. (decimate keeps a loop of its own over a span in memory: a trend
// draws with it at every repaint; a test holds the two to the same columns.)
class ColumnDecimator {
 public:
  ColumnDecimator(std::int64_t fromMs, std::int64_t toMs, int columns, std::int64_t gapMs);
  void add(const TrendPoint& p);
  const std::vector<Column>& columns() const { return m_out; }
  std::vector<Column> take() { return std::move(m_out); }

 private:
  std::vector<Column> m_out;
  std::int64_t m_from, m_to, m_gap;
  double m_perMs = 0;
  std::int64_t m_previousTime = 0;
  bool m_havePrevious = false;
};

// The lowest and highest value of the non-empty columns; false when all are empty.
bool valueRange(std::span<const Column> columns, double& low, double& high);

}  // namespace trend
