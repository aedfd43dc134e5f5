/*
 * Works out new positions for a group of blocks and writes them back to the selected records. The
 * arithmetic is kept apart from the records: one function maps rectangles to rectangles, the other
 * gathers them from the selection, calls it and stores what changed. The order of the selection
 * matters, since its first block is the reference for aligning and the whole order is the order of
 * distribution.
 */
#include "views/designalign.h"

#include <algorithm>
#include <cstdint>

#include "platform/commandids.h"
#include "project/common.h"
#include "project/geometrylimits.h"

namespace views {

using project::IntRect;

namespace {

// Moves a rectangle by (dx, dy) keeping its size; saturated like every geometry from files.
IntRect moved(const IntRect& r, std::int64_t dx, std::int64_t dy) {
  // The offsets are 64-bit, so the sums cannot overflow before they are clamped to int.
  return {project::saturatedInt(r.left + dx), project::saturatedInt(r.top + dy),
          project::saturatedInt(r.right + dx), project::saturatedInt(r.bottom + dy)};
}

}  // namespace

std::vector<IntRect> alignedDesignRects(int command, std::vector<IntRect> rects) {
  if (rects.empty()) return rects;
  // A copy, because the loop below overwrites the first rectangle too.
  const IntRect ref = rects.front();
  const auto n = static_cast<std::int64_t>(rects.size());
  std::int64_t minLeft = ref.left, maxRight = ref.right, minTop = ref.top, maxBottom = ref.bottom;
  for (const IntRect& r : rects) {
    minLeft = std::min<std::int64_t>(minLeft, r.left);
    maxRight = std::max<std::int64_t>(maxRight, r.right);
    minTop = std::min<std::int64_t>(minTop, r.top);
    maxBottom = std::max<std::int64_t>(maxBottom, r.bottom);
  }
  // The distributions walk from one end in steps of the span over the count, plus one.
  std::int64_t running = command == platform::kCmdDistributeHorizontally ? minLeft : maxBottom;
  // Blocks spanning 0 to 299 with n = 3 give 299 / 3 + 1 = 100, so their left edges land at 0, 100
  // and 200. Widths play no part, so wide blocks may overlap. The vertical case starts at the
  // highest edge and steps down.
  const std::int64_t step = command == platform::kCmdDistributeHorizontally
                                ? (maxRight - minLeft) / n + 1
                                : (maxBottom - minTop) / n + 1;
  for (IntRect& r : rects) {
    switch (command) {
      case platform::kCmdAlignLeft:
        r = moved(r, std::int64_t{ref.left} - r.left, 0);
        break;
      case platform::kCmdAlignRight:
        r = moved(r, std::int64_t{ref.right} - r.right, 0);
        break;
      case platform::kCmdAlignTop:
        r = moved(r, 0, std::int64_t{ref.bottom} - r.bottom);
        break;
      case platform::kCmdAlignBottom:
        r = moved(r, 0, std::int64_t{ref.top} - r.top);
        break;
      case platform::kCmdAlignMiddles:
        // Each centre is halved separately, with the fraction dropped: against a reference of 0 to
        // 10 (centre 5), a block of 20 to 25 (centre 22) moves by -17 to 3 to 8.
        r = moved(r, 0,
                  (std::int64_t{ref.top} + ref.bottom) / 2 - (std::int64_t{r.top} + r.bottom) / 2);
        break;
      case platform::kCmdAlignCentres:
        r = moved(
            r, (std::int64_t{ref.left} + ref.right) / 2 - (std::int64_t{r.left} + r.right) / 2, 0);
        break;
      case platform::kCmdDistributeHorizontally:
        r = moved(r, running - r.left, 0);
        running += step;
        break;
      case platform::kCmdDistributeVertically:
        r = moved(r, 0, running - r.bottom);
        running -= step;
        break;
      default:
        break;
    }
  }
  return rects;
}

std::vector<int> alignDesignSelection(project::CCommon& common, int command) {
  const std::vector<int>& selection = common.selection();
  // Checked before the filtering below, which would otherwise let the next block silently become
  // the reference.
  if (selection.empty() || !common.isValidIndex(selection.front()) ||
      common.record(selection.front()).isLink)
    return {};
  std::vector<int> records;
  std::vector<IntRect> rects;
  for (int i : selection) {
    if (!common.isValidIndex(i) || common.record(i).isLink) continue;
    // Both lists grow together, so rects[k] belongs to records[k] when the results are written
    // back.
    records.push_back(i);
    rects.push_back(common.record(i).rect);
  }
  rects = alignedDesignRects(command, std::move(rects));
  std::vector<int> moved;
  for (size_t k = 0; k < records.size(); ++k) {
    project::ComponentRecord& r = common.record(records[k]);
    // Blocks already in place are neither written nor reported, which normally includes the
    // reference when aligning.
    if (r.rect == rects[k]) continue;
    r.rect = rects[k];
    common.setSavedRect(records[k], r.rect);
    moved.push_back(records[k]);
  }
  return moved;
}

}  // namespace views
