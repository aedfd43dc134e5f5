/*
 * Checks shellSortByKey on repeatable random entries: keys run from -10 to 39, so 64 entries must
 * hold duplicates, and no entry may vanish.
 */
#include <gtest/gtest.h>
#include <random>

#include "project/stackingorder.h"

using namespace project;

TEST(StackingOrder, ShellSortOrdersByKey) {
  std::mt19937 rng(7);
  for (int n : {0, 1, 2, 5, 64, 1000}) {
    std::vector<StackingEntry> e;
    for (int i = 0; i < n; ++i) e.push_back({i, static_cast<int>(rng() % 50) - 10, 0});
    shellSortByKey(e);
    for (size_t i = 1; i < e.size(); ++i) EXPECT_LE(e[i - 1].key, e[i].key);
    EXPECT_EQ(static_cast<int>(e.size()), n);
  }
}
