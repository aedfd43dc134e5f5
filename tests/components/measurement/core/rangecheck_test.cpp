/*
 * Feeds sequences of values to a range check and compares the answer after each one. An answer can
 * depend on the one before it, so the order of values within a case matters.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "components/measurement/core/rangecheck.h"

using namespace measurement;

TEST(RangeCheckTest, HysteresisDelaysOnlyTheReturn) {
  struct Case {
    const char* name;
    RangeLimits limits;
    std::vector<double> values;
    std::vector<bool> inRange;
  };
  // With limits 0 to 10 and hysteresis 1, 10.5 leaves at once, 9.5 stays out because a return from
  // above needs 10 - 1 = 9 or less, and 9 itself counts as in.
  const Case cases[] = {
      {"no hysteresis", {0, 10, 0}, {5, 10, 10.01, 10, -0.01, 0}, {1, 1, 0, 1, 0, 1}},
      {"leaves at once, returns 1 inside",
       {0, 10, 1},
       {5, 10.5, 9.5, 9, 8.9, -0.5, 0.5, 1, 5},
       {1, 0, 0, 1, 1, 0, 0, 1, 1}},
      {"first value judged without hysteresis", {0, 10, 2}, {9.5, 10.5, 9.5}, {1, 0, 0}},
      {"starts outside", {0, 10, 2}, {-3, 1, 2, 8}, {0, 0, 1, 1}},
      {"hysteresis wider than the band: the middle still counts",
       {0, 10, 50},
       {11, 9, 5, 9},
       {0, 0, 1, 1}},
      {"low above high is an empty range", {10, 0, 0}, {5, 10, 0}, {0, 0, 0}},
      {"NaN is out of range", {0, 10, 0}, {5, NAN, 5}, {1, 0, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RangeCheck check;
    check.setLimits(c.limits);
    for (std::size_t i = 0; i < c.values.size(); ++i)
      EXPECT_EQ(check.update(c.values[i]), c.inRange[i]) << "value #" << i << " " << c.values[i];
  }
}
