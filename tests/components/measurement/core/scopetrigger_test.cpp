/*
 * Checks where a screen of samples begins, free-running or at a trigger edge, as a distance
 * counted back from the end of the buffer.
 */
#include <gtest/gtest.h>
#include <vector>

#include "components/measurement/core/scopetrigger.h"

using namespace measurement;

TEST(ScopeTest, TheScreenStartsAtTheLatestRisingEdgeWithAFullScreenAfterIt) {
  struct Case {
    const char* name;
    std::vector<float> samples;
    std::size_t points;
    bool trigger;
    double level;
    std::size_t back;
  };
  // In the second case the signal rises at indexes 1 and 3. Three samples fit from index 3, so the
  // answer is 7 - 3 = 4.
  const Case cases[] = {
      {"free-running shows the newest screen", {0, 1, 0, 1, 0, 1}, 3, false, 0.5, 3},
      {"the latest edge with room after it", {0, 1, 0, 1, 0, 0, 0}, 3, true, 0.5, 4},
      {"an edge too near the end is passed over", {0, 1, 0, 0, 0, 0, 1}, 3, true, 0.5, 6},
      {"a falling edge does not trigger", {1, 1, 0, 0, 0, 0}, 3, true, 0.5, 3},
      {"reaching the level counts as crossing it", {0, 0.5f, 0.5f, 0.5f, 0.5f}, 3, true, 0.5, 4},
      {"no edge: free-running", {2, 2, 2, 2, 2}, 3, true, 0.5, 3},
      {"fewer samples than a screen", {0, 1}, 3, true, 0.5, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(screenStartFromNewest(c.samples, c.points, c.trigger, c.level), c.back);
  }
}
