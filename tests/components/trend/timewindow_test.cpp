/*
 * Checks the arithmetic behind a trend display without any widget: a time window that zooms, pans
 * and follows the present, the mapping between its times and pixels, the choice of axis ticks, and
 * a bounded series of points. Where a test has a table, each case of it starts from fresh inputs,
 * so cases do not build on one another. Times are int64 milliseconds written as literals, so the
 * results do not depend on the clock.
 */
#include <gtest/gtest.h>

#include <limits>

#include "components/trend/core/timewindow.h"
#include "components/trend/core/trendpoints.h"
#include "components/trend/core/valueaxis.h"

using trend::TimeWindow;

// A window of 100 s ending at 1 000 s, 1 000 pixels wide: 100 ms per pixel.
TEST(TimeWindowTest, ZoomKeepsTheTimeUnderTheMouseAndPanMovesByWhatTheMouseMoved) {
  constexpr int kWidth = 1000;
  struct Case {
    const char* name;
    void (*apply)(TimeWindow&);
    std::int64_t from, end;
    bool following;
  };
  const Case cases[] = {
      {"nothing", [](TimeWindow&) {}, 900'000, 1'000'000, true},
      {"zoom in while following keeps the live edge",
       [](TimeWindow& w) { w.zoomAt(250, kWidth, 0.5); }, 950'000, 1'000'000, true},
      {"pan right shows earlier times and stops following",
       [](TimeWindow& w) { w.panBy(500, kWidth); }, 850'000, 950'000, false},
      {"pan left shows later times", [](TimeWindow& w) { w.panBy(-100, kWidth); }, 910'000,
       1'010'000, false},
      {"zoom in about a quarter keeps the time there",
       [](TimeWindow& w) {
         // A pan of zero pixels keeps the range but still ends following, so the zoom is now
         // anchored at the mouse: pixel 250 is 925 000 ms, and of the halved span of 50 000 ms a
         // quarter, 12 500, must lie before it.
         w.panBy(0, kWidth);  // stops following
         w.zoomAt(250, kWidth, 0.5);
       },
       912'500, 962'500, false},
      {"zoom out about the right edge",
       [](TimeWindow& w) {
         w.panBy(0, kWidth);
         w.zoomAt(kWidth, kWidth, 2);
       },
       800'000, 1'000'000, false},
      {"zoom stops at a second", [](TimeWindow& w) { w.zoomAt(0, kWidth, 1e-9); }, 999'000,
       1'000'000, true},
      {"zoom stops at a month", [](TimeWindow& w) { w.zoomAt(0, kWidth, 1e9); },
       1'000'000 - TimeWindow::kMaxSpanMs, 1'000'000, true},
      {"a bad factor or width changes nothing",
       [](TimeWindow& w) {
         // Refused calls must leave the following flag alone too: with a valid width even a pan of
         // zero pixels clears it.
         w.zoomAt(10, kWidth, 0);
         w.zoomAt(10, 0, 2);
         w.panBy(10, 0);
       },
       900'000, 1'000'000, true},
      {"following again ends at now",
       [](TimeWindow& w) {
         w.panBy(300, kWidth);
         w.follow(2'000'000);
       },
       1'900'000, 2'000'000, true},
      {"advancing moves only a following window",
       [](TimeWindow& w) {
         w.panBy(0, kWidth);
         w.advanceTo(5'000'000);
       },
       900'000, 1'000'000, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TimeWindow w(100'000, 1'000'000);
    c.apply(w);
    EXPECT_EQ(w.fromMs(), c.from);
    EXPECT_EQ(w.endMs(), c.end);
    EXPECT_EQ(w.following(), c.following);
  }
}

TEST(TimeWindowTest, PixelsAndTimesMapBothWays) {
  const TimeWindow w(100'000, 1'000'000);
  EXPECT_DOUBLE_EQ(w.xOf(900'000, 1000), 0);
  EXPECT_DOUBLE_EQ(w.xOf(950'000, 1000), 500);
  EXPECT_EQ(w.timeAt(500, 1000), 950'000);
  // 923 400 ms falls on x = 149.76 of 640, so the way back is exact only while xOf keeps the
  // fraction: a whole pixel is 156.25 ms here.
  EXPECT_EQ(w.timeAt(w.xOf(923'400, 640), 640), 923'400);
}

TEST(TimeWindowTest, AxisTicksAreNiceStepsAlignedInLocalTime) {
  struct Case {
    std::int64_t spanMs;
    int width;
    std::int64_t step;
  };
  // Ticks should stand at least 70 pixels apart: 60 000 ms over 600 px is 100 ms a pixel, so 7 000
  // ms are needed and the step is 10 000; 600 000 ms needs 70 000 and gets 120 000.
  const Case steps[] = {{10'000, 700, 1'000},
                        {60'000, 600, 10'000},
                        {600'000, 600, 120'000},
                        {86'400'000, 800, 10'800'000},
                        {TimeWindow::kMaxSpanMs, 100, 7 * 86'400'000LL}};
  for (const Case& c : steps)
    EXPECT_EQ(trend::tickStepMs(c.spanMs, c.width, 70), c.step) << c.spanMs << " " << c.width;

  // 10 min over 600 px: a tick every 2 min, on even minutes of local time (UTC+1 h 30).
  const TimeWindow w(600'000, 1'800'000'030'000);
  // The window starts 30 s past an even minute, so the first tick comes 90 s in, at x = 90, and
  // the others every 120 px up to 570.
  const std::vector<trend::AxisTick> ticks = trend::axisTicks(w, 600, 70, 5400);
  ASSERT_EQ(ticks.size(), 5u);
  for (const trend::AxisTick& t : ticks) {
    EXPECT_EQ((t.timeMs + 5'400'000) % 120'000, 0);
    EXPECT_GE(t.timeMs, w.fromMs());
    EXPECT_LT(t.timeMs, w.endMs());
    EXPECT_DOUBLE_EQ(t.x, w.xOf(t.timeMs, 600));
  }
}

TEST(PointSeriesTest, StaysInTimeOrderWithinItsBound) {
  trend::PointSeries s(100);
  for (int i = 0; i < 250; ++i) s.append({i * 10, static_cast<double>(i)});
  ASSERT_LE(s.size(), 100u);
  EXPECT_EQ(s.points().back().timeMs, 2490);  // the newest stay
  // A clock step back lands in its place.
  s.append({2475, -1});
  const auto points = s.points();
  EXPECT_TRUE(std::is_sorted(points.begin(), points.end(),
                             [](auto& a, auto& b) { return a.timeMs < b.timeMs; }));
  // Older points fill only the room left, newest first.
  trend::PointSeries t(5);
  t.append({100, 1});
  t.append({110, 1});
  const std::vector<trend::TrendPoint> older = {{10, 0}, {20, 0}, {30, 0}, {40, 0}, {50, 0}};
  // Two points are held and the bound is 5, so three of these fit: 30, 40 and 50 go in, 10 and 20
  // are left out.
  t.prepend(older);
  ASSERT_EQ(t.size(), 5u);
  EXPECT_EQ(t.points().front().timeMs, 30);
  // Shrinking drops from the old end: 100 and 110 stay.
  t.setCapacity(2);
  ASSERT_EQ(t.size(), 2u);
  EXPECT_EQ(t.points().front().timeMs, 100);
}

TEST(ValueAxisTest, LabelsAreRoundStepsWithinTheRange) {
  struct Case {
    double low, high;
    int maxTicks;
    std::vector<double> ticks;
  };
  const Case cases[] = {
      {-11, 11, 5, {-10, -5, 0, 5, 10}},
      {0, 1, 4, {0, 0.5, 1}},
      {0.1, 0.35, 5, {0.1, 0.15, 0.2, 0.25, 0.3, 0.35}},
      {990, 1010, 4, {990, 995, 1000, 1005, 1010}},
      {-1.7e-5, 3, 4, {0, 1, 2, 3}},
      {5, 5, 4, {}},
      {0, std::numeric_limits<double>::infinity(), 4, {}},
  };
  for (const Case& c : cases) {
    const std::vector<double> got = trend::valueTicks(c.low, c.high, c.maxTicks);
    ASSERT_EQ(got.size(), c.ticks.size()) << c.low << " " << c.high;
    for (std::size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], c.ticks[i], 1e-12);
    // One more than maxTicks is allowed because both ends can carry a label: 0.1 to 0.35 is five
    // steps of 0.05 but six ticks.
    EXPECT_LE(got.size(), static_cast<std::size_t>(c.maxTicks) + 1);
  }
}
