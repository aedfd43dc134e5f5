#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "project/indexlist.h"

using project::IndexList;

// Random inserts and removals, so lists grow past what fits inside, shrink back and grow again,
// compared after every step with a sorted vector, forwards and backwards.
TEST(IndexList, StaysInTableOrderInsideAndSpilled) {
  std::mt19937 random(3);
  for (int round = 0; round < 200; ++round) {
    IndexList list;
    std::vector<int> reference;
    for (int step = 0; step < 30; ++step) {
      const int index = static_cast<int>(random() % 8);
      const bool add = random() % 3 != 0 &&
                       std::find(reference.begin(), reference.end(), index) == reference.end();
      if (add) {
        list.insert(index);
        reference.insert(std::upper_bound(reference.begin(), reference.end(), index), index);
      } else {
        list.remove(index);
        std::erase(reference, index);
      }
      ASSERT_EQ(std::vector<int>(list.begin(), list.end()), reference) << round << "/" << step;
      ASSERT_EQ(std::vector<int>(list.rbegin(), list.rend()),
                std::vector<int>(reference.rbegin(), reference.rend()));
      ASSERT_EQ(list.empty(), reference.empty());
      if (!reference.empty()) {
        EXPECT_EQ(list.front(), reference.front());
        EXPECT_EQ(list.back(), reference.back());
      }
    }
  }
}
