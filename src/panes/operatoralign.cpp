/*
 * Aligns, resizes or distributes components by reading their Left, Top, Width and Height through
 * automation, computing new placements and writing back what changed. alignComponents does the
 * reading and writing, while alignedPlacements is plain arithmetic on a list. List order matters
 * throughout: the first element is the reference, and position i means the same component in the
 * records and in both placement lists.
 */
#include "panes/operatoralign.h"

#include <algorithm>

#include "automation/dispatchcall.h"
#include "automation/standarddispids.h"
#include "platform/commandids.h"
#include "project/common.h"

namespace panes {

using namespace automation;

std::vector<Placement> alignedPlacements(int command, std::vector<Placement> p) {
  if (p.empty()) return p;
  const Placement first = p.front();
  const auto n = static_cast<std::int64_t>(p.size());
  std::int64_t minLeft = first.left, minTop = first.top, maxRight = first.left + first.width,
               maxBottom = first.top + first.height;
  // The box around all the placements, used by the two distribute commands.
  for (const Placement& q : p) {
    minLeft = std::min(minLeft, q.left), minTop = std::min(minTop, q.top);
    maxRight = std::max(maxRight, q.left + q.width);
    maxBottom = std::max(maxBottom, q.top + q.height);
  }
  // Distribution spaces the left or top edges evenly and ignores the components' own sizes. Three
  // components spanning 10 to 310 get a step of 300 / 3 + 1 = 101, so their lefts become 10, 111
  // and 212, in list order and not by current position.
  const std::int64_t stepX = (maxRight - minLeft) / n + 1, stepY = (maxBottom - minTop) / n + 1;
  for (std::int64_t i = 0; i < n; ++i) {
    Placement& q = p[static_cast<size_t>(i)];
    switch (command) {
      case platform::kCmdAlignLeft:
        q.left = first.left;
        break;
      case platform::kCmdAlignTop:
        q.top = first.top;
        break;
      case platform::kCmdAlignMiddles:
        // Both halves are rounded down separately: a reference at top 10 with height 25 puts a
        // component of height 10 at 12 - 5 + 10 = 17.
        q.top = first.height / 2 - q.height / 2 + first.top;
        break;
      case platform::kCmdAlignCentres:
        q.left = first.width / 2 + first.left - q.width / 2;
        break;
      case platform::kCmdAlignRight:
        q.left = first.left + first.width - q.width;
        break;
      case platform::kCmdAlignBottom:
        q.top = first.top + first.height - q.height;
        break;
      case platform::kCmdSameWidth:
        q.width = first.width;
        break;
      case platform::kCmdSameHeight:
        q.height = first.height;
        break;
      case platform::kCmdDistributeHorizontally:
        q.left = i * stepX + minLeft;
        break;
      case platform::kCmdDistributeVertically:
        q.top = i * stepY + minTop;
        break;
      default:
        break;
    }
  }
  return p;
}

// All reads come before the first write, so a failed read leaves every component where it was. A
// failed write leaves the earlier writes in place. An empty list succeeds.
bool alignComponents(const project::CCommon& common, int command, const std::vector<int>& records) {
  // The order must match the fields of Placement and the `was` and `now` arrays below.
  static constexpr DISPID members[4] = {dispid::Left, dispid::Top, dispid::Width, dispid::Height};
  std::vector<Placement> before;
  for (int r : records) {
    IDispatch* disp = common.isValidIndex(r) ? common.record(r).dispatch() : nullptr;
    std::int64_t v[4];
    for (int k = 0; k < 4; ++k) {
      Variant value;
      if (!disp || failed(getProperty(disp, members[k], VT_UI4, value))) return false;
      v[k] = value.toInt64();
    }
    before.push_back({v[0], v[1], v[2], v[3]});
  }
  const std::vector<Placement> after = alignedPlacements(command, before);
  for (size_t i = 0; i < after.size(); ++i) {
    // Needs no check: the reading loop has already returned for an invalid index or a missing
    // dispatch.
    IDispatch* disp = common.record(records[i]).dispatch();
    const std::int64_t was[4] = {before[i].left, before[i].top, before[i].width, before[i].height};
    const std::int64_t now[4] = {after[i].left, after[i].top, after[i].width, after[i].height};
    for (int k = 0; k < 4; ++k) {
      // Unchanged members are not written, so aligning lefts writes at most one property per
      // component.
      if (now[k] == was[k]) continue;
      // As the unsigned 32-bit value the members take.
      if (failed(putProperty(disp, members[k], Variant::ui4(static_cast<std::uint32_t>(now[k])))))
        return false;
    }
  }
  return true;
}

}  // namespace panes
