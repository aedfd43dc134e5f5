#pragma once
// Where the oscilloscope's screen starts in the newest samples, without widgets.

#include <cstddef>
#include <span>

namespace measurement {

// How many samples back from the newest the screen of `points` samples starts: `points` when
// free-running, or the latest rising crossing of `level` (previous sample below, this one at or
// above) that still has a full screen after it. Without such a crossing the screen free-runs.
std::size_t screenStartFromNewest(std::span<const float> reference, std::size_t points,
                                  bool trigger, double level);

}  // namespace measurement
