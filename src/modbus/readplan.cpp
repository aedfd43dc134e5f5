/*
 * Plans reads in one greedy pass over the sorted points, where each point either extends the last
 * block or opens a new one.
 */
#include "readplan.h"

#include <algorithm>
#include <numeric>

namespace modbus {

std::vector<ReadBlock> planReads(const std::vector<Point>& points, bool combine, int maxGap) {
  std::vector<std::size_t> order(points.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  // Indices are sorted, not points, so members still refer to the caller's list.
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    if (points[a].table != points[b].table) return points[a].table < points[b].table;
    return points[a].address < points[b].address;
  });
  std::vector<ReadBlock> blocks;
  for (const std::size_t i : order) {
    const Point& p = points[i];
    if (!p.valid()) continue;
    const int end = p.address + p.units();
    if (combine && !blocks.empty()) {
      ReadBlock& b = blocks.back();
      const int limit = isBitTable(p.table) ? kMaxReadBits : kMaxReadRegisters;
      const int blockEnd = b.start + b.count;
      // With a gap of 8, a block covering 0 and 1 accepts a point at address 10 but not at 11. The
      // maximum keeps a short point inside the block from shrinking it.
      if (b.table == p.table && p.address <= blockEnd + maxGap &&
          std::max(end, blockEnd) - b.start <= limit) {
        b.count = std::max(end, blockEnd) - b.start;
        b.members.push_back(i);
        continue;
      }
    }
    blocks.push_back(ReadBlock{p.table, p.address, p.units(), {i}});
  }
  return blocks;
}

}  // namespace modbus
