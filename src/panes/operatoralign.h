#pragma once
// Aligning and distributing components of the operator interface through their Left, Top, Width
// and Height: the operator view hands its alignment commands (kCmdFirstAlign … kCmdLastAlign) to
// the properties pane.

#include <cstdint>
#include <vector>

namespace project {
class CCommon;
}

namespace panes {

struct Placement {
  std::int64_t left = 0, top = 0, width = 0, height = 0;
};

// The placements after `command`, the first one being the reference; the others keep what the
// command does not change.
std::vector<Placement> alignedPlacements(int command, std::vector<Placement> placements);

// Aligns the components of these records (the first is the reference); a failing read or write
// ends the alignment. False when it ended early.
bool alignComponents(const project::CCommon& common, int command, const std::vector<int>& records);

}  // namespace panes
