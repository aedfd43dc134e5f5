/*
 * Checks how time-stamped points are reduced to a fixed number of columns, each keeping the
 * minimum, maximum, first and last value of its time slice and whether the line joins it to what
 * came before. The main test is a table: every case goes through trend::decimate in one call and
 * through trend::ColumnDecimator point by point, and both must give the same columns. Columns are
 * turned into short texts first, so that a failure prints readable lists. The remaining tests
 * cover valueRange, which reads the finished columns, and requests with no columns or no time
 * span.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "components/trend/core/decimation.h"

using trend::Column;
using trend::TrendPoint;

namespace {

// A column as text: "-" empty, else "min" or "min..max", "j" in front when joined.
std::string text(const Column& c) {
  if (c.empty) return "-";
  const auto number = [](double v) {
    std::string s = std::to_string(v);
    // std::to_string writes six decimals, so 100 comes as 100.000000. Stripping zeros stops at the
    // point, which keeps the zeros of the whole part; the point itself goes next, leaving 100.
    s.erase(s.find_last_not_of('0') + 1);
    if (s.back() == '.') s.pop_back();
    return s;
  };
  std::string s = c.joined ? "j" : "";
  s += number(c.minimum);
  if (c.maximum != c.minimum) s += ".." + number(c.maximum);
  return s;
}

// The end is exclusive: every(0, 300, 10, ...) gives 30 points, the last at 290. The value comes
// from a plain function pointer, so only lambdas without captures fit.
std::vector<TrendPoint> every(std::int64_t from, std::int64_t to, std::int64_t step,
                              double (*value)(std::int64_t)) {
  std::vector<TrendPoint> points;
  for (std::int64_t t = from; t < to; t += step) points.push_back({t, value(t)});
  return points;
}

}  // namespace

// Ten columns over [0, 1000) ms: 100 ms each.
TEST(DecimationTest, ColumnsKeepMinimumMaximumAndGaps) {
  struct Case {
    const char* name;
    std::vector<TrendPoint> points;
    std::int64_t gapMs;
    std::vector<std::string> expected;
  };
  std::vector<TrendPoint> spike = every(0, 1000, 10, [](std::int64_t) { return 0.0; });
  // With 100 ms a column this is the first point of column 5, whose other points are 0, hence
  // j0..100 there and nowhere else.
  spike[50].value = 100;  // t = 500
  std::vector<TrendPoint> gaps = every(0, 300, 10, [](std::int64_t) { return 1.0; });
  // The points stop at 290 and resume at 700, a pause of 410 ms. A gap of 100 breaks the line
  // there and a gap of 500 joins it, but columns 3 to 6 stay empty either way.
  for (const TrendPoint& p : every(700, 1000, 10, [](std::int64_t) { return 2.0; }))
    gaps.push_back(p);
  // A gap of 0 sets no limit: the points at 0 and 500 are still joined. In the window cases the
  // point at -50 lies 100 ms before the one at 50, within 200, so column 0 is joined although that
  // point is not drawn; from -500 it is 550 ms and the join is lost. A NaN breaks the line even
  // without a limit: column 1 keeps its 2 and its join, and column 2 starts afresh.
  const Case cases[] = {
      {"flat",
       every(0, 1000, 10, [](std::int64_t) { return 5.0; }),
       0,
       {"5", "j5", "j5", "j5", "j5", "j5", "j5", "j5", "j5", "j5"}},
      {"spike", spike, 0, {"0", "j0", "j0", "j0", "j0", "j0..100", "j0", "j0", "j0", "j0"}},
      {"a pause longer than the gap breaks the line",
       gaps,
       100,
       {"1", "j1", "j1", "-", "-", "-", "-", "2", "j2", "j2"}},
      {"a pause within the gap is joined",
       gaps,
       500,
       {"1", "j1", "j1", "-", "-", "-", "-", "j2", "j2", "j2"}},
      {"a single point", {{420, 7}}, 0, {"-", "-", "-", "-", "7", "-", "-", "-", "-", "-"}},
      {"more points than columns: each column spans what fell into it",
       every(0, 1000, 1, [](std::int64_t t) { return static_cast<double>(t % 100); }),
       0,
       {"0..99", "j0..99", "j0..99", "j0..99", "j0..99", "j0..99", "j0..99", "j0..99", "j0..99",
        "j0..99"}},
      {"fewer points than columns",
       {{0, 1}, {500, 2}, {990, 3}},
       0,
       {"1", "-", "-", "-", "-", "j2", "-", "-", "-", "j3"}},
      {"points outside the window are left out; the one before joins the first",
       {{-50, 9}, {50, 1}, {1000, 9}, {1500, 9}},
       200,
       {"j1", "-", "-", "-", "-", "-", "-", "-", "-", "-"}},
      {"the point before is too far back to join",
       {{-500, 9}, {50, 1}},
       200,
       {"1", "-", "-", "-", "-", "-", "-", "-", "-", "-"}},
      {"no points", {}, 0, {"-", "-", "-", "-", "-", "-", "-", "-", "-", "-"}},
      {"a point that is no number breaks the line",
       {{50, 1}, {150, 2}, {160, std::nan("")}, {250, 3}, {350, 4}},
       0,
       {"1", "j2", "3", "j4", "-", "-", "-", "-", "-", "-"}},
      {"a break just before the window",
       {{-10, std::nan("")}, {50, 1}},
       0,
       {"1", "-", "-", "-", "-", "-", "-", "-", "-", "-"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<Column> columns = trend::decimate(c.points, 0, 1000, 10, c.gapMs);
    std::vector<std::string> got;
    for (const Column& col : columns) got.push_back(text(col));
    EXPECT_EQ(got, c.expected);
    // Fed point by point (a store as it streams), the same columns.
    trend::ColumnDecimator fed(0, 1000, 10, c.gapMs);
    // Points are fed in time order, including those outside the window, since the one before it
    // decides the first join.
    for (const TrendPoint& p : c.points) fed.add(p);
    std::vector<std::string> streamed;
    for (const Column& col : fed.columns()) streamed.push_back(text(col));
    EXPECT_EQ(streamed, c.expected);
  }
}

TEST(DecimationTest, FirstAndLastFollowTimeAndTheRangeSkipsEmptyColumns) {
  const std::vector<TrendPoint> points = {{110, 3}, {120, -4}, {150, 8}, {190, 2}, {810, 6}};
  // The first four points all fall into column 1, [100, 200): it starts with 3, ends with 2 and
  // spans -4 to 8. The 6 at 810 lies inside that range, and the empty columns must not pull it
  // towards 0.
  const std::vector<Column> columns = trend::decimate(points, 0, 1000, 10, 0);
  EXPECT_EQ(columns[1].first, 3);
  EXPECT_EQ(columns[1].last, 2);
  double low = 0, high = 0;
  ASSERT_TRUE(trend::valueRange(columns, low, high));
  EXPECT_EQ(low, -4);
  EXPECT_EQ(high, 8);
  // Without a single filled column there is no range to report.
  EXPECT_FALSE(trend::valueRange(trend::decimate({}, 0, 1000, 10, 0), low, high));
}

TEST(DecimationTest, DegenerateRequestsGiveEmptyColumns) {
  const std::vector<TrendPoint> points = {{10, 1}};
  EXPECT_TRUE(trend::decimate(points, 0, 1000, 0, 0).empty());
  EXPECT_TRUE(trend::decimate(points, 0, 1000, -3, 0).empty());
  // A window that starts where it ends has no room for points, so whatever columns come back must
  // be empty.
  for (const Column& c : trend::decimate(points, 1000, 1000, 4, 0)) EXPECT_TRUE(c.empty);
  // A value that is no number does not widen the range of its column.
  const std::vector<TrendPoint> withNan = {{10, 1}, {20, std::nan("")}, {30, 2}};
  // One column for the whole window puts the NaN between 1 and 2 in the same column.
  const std::vector<Column> columns = trend::decimate(withNan, 0, 1000, 1, 0);
  double low = 0, high = 0;
  ASSERT_TRUE(trend::valueRange(columns, low, high));
  EXPECT_EQ(low, 1);
  EXPECT_EQ(high, 2);
}
