#pragma once
// Aligning and distributing blocks of the design view on their rectangles (y up: `bottom` is the
// upper edge). The operator view aligns through its components' properties instead (panes).

#include <vector>

#include "project/componentrecord.h"

namespace views {

// The rectangles after an alignment command (kCmdFirstAlign … kCmdLastAlign), the first being the
// reference; every block keeps its size. Same width and same height are not design-view commands
// and change nothing.
std::vector<project::IntRect> alignedDesignRects(int command, std::vector<project::IntRect> rects);

// Aligns the selected records of the design view (the primary selection is the reference; links
// are skipped, and a link as the reference does nothing). Returns the records it moved.
std::vector<int> alignDesignSelection(project::CCommon& common, int command);

}  // namespace views
