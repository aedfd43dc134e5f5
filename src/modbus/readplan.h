#pragma once
// Combining the values due for reading into as few requests as the protocol allows.

#include <cstddef>
#include <vector>

#include "point.h"

namespace modbus {

// One read request: `count` registers or bits of `table` from `start`, covering `members`
// (indices into the list the plan was made from).
struct ReadBlock {
  Table table = Table::HoldingRegisters;
  int start = 0;
  int count = 0;
  std::vector<std::size_t> members;
};

// Reading a few unwanted registers between two wanted ones is cheaper than a second request.
constexpr int kMaxGap = 8;

// Sorts the points by table and address and joins neighbours (overlapping, adjacent or at most
// `maxGap` apart) while a request stays within 125 registers or 2 000 bits. `combine` false
// gives one request per point.
std::vector<ReadBlock> planReads(const std::vector<Point>& points, bool combine = true,
                                 int maxGap = kMaxGap);

}  // namespace modbus
