#include <gtest/gtest.h>

#include "platform/commandids.h"
#include "views/designalign.h"

using project::IntRect;

namespace {

// Three blocks (y up: bottom is the upper edge); the first is the reference.
const std::vector<IntRect> kBlocks{{10, 100, 72, 150}, {40, 20, 102, 70}, {300, -50, 380, 10}};

}  // namespace

TEST(DesignAlignTest, EachCommandMovesTheBlocksAndKeepsTheirSizes) {
  const struct {
    int command;
    std::vector<IntRect> expected;
  } cases[] = {
      {platform::kCmdAlignLeft,
       {{10, 100, 72, 150}, {10, 20, 72, 70}, {10, -50, 90, 10}}},  // left edges
      {platform::kCmdAlignRight,
       {{10, 100, 72, 150}, {10, 20, 72, 70}, {-8, -50, 72, 10}}},  // right edges
      {platform::kCmdAlignTop,
       {{10, 100, 72, 150}, {40, 100, 102, 150}, {300, 90, 380, 150}}},  // upper edges
      {platform::kCmdAlignBottom,
       {{10, 100, 72, 150}, {40, 100, 102, 150}, {300, 100, 380, 160}}},  // lower edges
      {platform::kCmdAlignMiddles,
       {{10, 100, 72, 150}, {40, 100, 102, 150}, {300, 95, 380, 155}}},  // one line
      {platform::kCmdAlignCentres,
       {{10, 100, 72, 150}, {10, 20, 72, 70}, {1, -50, 81, 10}}},  // one column
      // Span 10 … 380 over three: steps of 123 + 1.
      {platform::kCmdDistributeHorizontally,
       {{10, 100, 72, 150}, {134, 20, 196, 70}, {258, -50, 338, 10}}},
      // From the highest upper edge (150) down, span −50 … 150 over three: steps of 66 + 1.
      {platform::kCmdDistributeVertically,
       {{10, 100, 72, 150}, {40, 33, 102, 83}, {300, -44, 380, 16}}},
      {platform::kCmdSameWidth, kBlocks},  // same width and height change nothing here
      {platform::kCmdSameHeight, kBlocks},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command);
    const std::vector<IntRect> aligned = views::alignedDesignRects(c.command, kBlocks);
    ASSERT_EQ(aligned.size(), kBlocks.size());
    for (size_t k = 0; k < aligned.size(); ++k) {
      EXPECT_EQ(aligned[k], c.expected[k]) << k;
      EXPECT_EQ(aligned[k].width(), kBlocks[k].width());
      EXPECT_EQ(aligned[k].height(), kBlocks[k].height());
    }
  }
}

TEST(DesignAlignTest, DistributingLefts0_40_300OfWidth62Gives0_121_242) {
  const std::vector<IntRect> blocks{{0, 0, 62, 50}, {40, 0, 102, 50}, {300, 0, 362, 50}};
  const std::vector<IntRect> aligned =
      views::alignedDesignRects(platform::kCmdDistributeHorizontally, blocks);
  EXPECT_EQ(aligned[0].left, 0);
  EXPECT_EQ(aligned[1].left, 121);
  EXPECT_EQ(aligned[2].left, 242);
}
