// Combining reads: neighbours join, the protocol's limits and the tables keep them apart.

#include <gtest/gtest.h>

#include "modbus/readplan.h"

namespace {

using namespace modbus;

Point at(Table t, int address, DataType type = DataType::UInt16) {
  Point p;
  p.table = t;
  p.address = address;
  p.type = type;
  return p;
}

TEST(ReadPlan, JoinsNeighboursWithinTheProtocolsLimits) {
  std::vector<Point> points;
  for (int a = 0; a < 200; ++a) points.push_back(at(Table::HoldingRegisters, 199 - a));
  const auto blocks = planReads(points);
  ASSERT_EQ(blocks.size(), 2u);
  EXPECT_EQ(blocks[0].start, 0);
  EXPECT_EQ(blocks[0].count, kMaxReadRegisters);
  EXPECT_EQ(blocks[1].start, 125);
  EXPECT_EQ(blocks[1].count, 75);
  EXPECT_EQ(blocks[0].members.size() + blocks[1].members.size(), 200u);
  // Every member lies inside its block.
  for (const ReadBlock& b : blocks)
    for (std::size_t i : b.members) {
      EXPECT_GE(points[i].address, b.start);
      EXPECT_LE(points[i].address + points[i].units(), b.start + b.count);
    }

  std::vector<Point> coils;
  for (int a = 0; a < 2500; ++a) coils.push_back(at(Table::Coils, a));
  const auto bitBlocks = planReads(coils);
  ASSERT_EQ(bitBlocks.size(), 2u);
  EXPECT_EQ(bitBlocks[0].count, kMaxReadBits);
}

TEST(ReadPlan, GapsTablesOverlapsAndWideValues) {
  const std::vector<Point> points = {
      at(Table::HoldingRegisters, 10, DataType::Float32),   // 10, 11
      at(Table::HoldingRegisters, 11),                      // overlaps
      at(Table::HoldingRegisters, 12 + kMaxGap),            // a gap of kMaxGap: joined
      at(Table::HoldingRegisters, 13 + 2 * kMaxGap + 1),    // one more: a block of its own
      at(Table::InputRegisters, 12),                        // another table
      at(Table::HoldingRegisters, 65535, DataType::Int32),  // past the address space: left out
  };
  const auto blocks = planReads(points);
  ASSERT_EQ(blocks.size(), 3u);
  EXPECT_EQ(blocks[0].table, Table::HoldingRegisters);
  EXPECT_EQ(blocks[0].start, 10);
  EXPECT_EQ(blocks[0].count, 3 + kMaxGap);
  EXPECT_EQ(blocks[0].members.size(), 3u);
  EXPECT_EQ(blocks[1].start, 13 + 2 * kMaxGap + 1);
  EXPECT_EQ(blocks[2].table, Table::InputRegisters);

  EXPECT_EQ(planReads(points, false).size(), 5u);  // one per valid point when not combining
}

TEST(ReadPlan, AWideValueAtTheLimitStartsANewBlock) {
  std::vector<Point> points;
  for (int a = 0; a < 124; ++a) points.push_back(at(Table::HoldingRegisters, a));
  points.push_back(at(Table::HoldingRegisters, 124, DataType::UInt32));  // would need 126
  const auto blocks = planReads(points);
  ASSERT_EQ(blocks.size(), 2u);
  EXPECT_EQ(blocks[0].count, 124);
  EXPECT_EQ(blocks[1].start, 124);
  EXPECT_EQ(blocks[1].count, 2);
}

}  // namespace
