/*
 * Plans the requests for a set of points, runs them through the session and spreads each block's
 * result over its members. A positive quality concerns one block, which is then retried point by
 * point; a negative one ends the requests of the whole pass.
 */
#include "pollcycle.h"

#include <span>

#include "quality.h"
#include "readplan.h"
#include "valuecodec.h"

namespace modbus {

std::vector<Reading> readPoints(DeviceSession& session, const std::vector<Point>& points,
                                bool combine, CycleStats* stats) {
  std::vector<Reading> out(points.size(), Reading{0, quality::kBadResponse});
  std::vector<std::uint16_t> words;
  int broken = quality::kGood;  // set once the connection failed in this pass
  auto readBlock = [&](const ReadBlock& b) {
    if (broken != quality::kGood) {
      for (std::size_t i : b.members) out[i].quality = broken;
      return;
    }
    if (stats) ++stats->requests;
    const int q = session.read(b.table, b.start, b.count, words);
    if (q == quality::kGood) {
      for (std::size_t i : b.members) {
        const Point& p = points[i];
        // Position of the point inside the block: address 104 in a block starting at 100 begins at
        // word 4.
        const auto from = static_cast<std::size_t>(p.address - b.start);
        out[i] = Reading{
            decodeRegisters(std::span(words).subspan(from, static_cast<std::size_t>(p.units())), p),
            quality::kGood};
      }
      return;
    }
    if (q < 0) broken = q;
    for (std::size_t i : b.members) out[i].quality = q;
  };
  for (const ReadBlock& b : planReads(points, combine)) {
    readBlock(b);
    // A failed block gives its members the same quality, so the first one speaks for all. A
    // failure of the connection during these single reads sets `broken`, and the remaining points
    // take it without a request.
    if (b.members.size() > 1 && out[b.members[0]].quality > 0) {
      for (std::size_t i : b.members) {
        const Point& p = points[i];
        readBlock(ReadBlock{p.table, p.address, p.units(), {i}});
      }
    }
  }
  // planReads leaves such points out, so no block has set their quality.
  for (std::size_t i = 0; i < points.size(); ++i)
    if (!points[i].valid()) out[i].quality = 2;  // what a device answers for such an address
  return out;
}

}  // namespace modbus
