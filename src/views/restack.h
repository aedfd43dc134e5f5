#pragma once
// Putting component windows into a wanted stacking order with as few raises as possible: raising a
// child costs time proportional to its siblings, so raising every one of thousands is quadratic.

#include <vector>

#include "platform/wintypes.h"

namespace views {

// Afterwards the windows lie above their other siblings, in the given order (bottom to top) among
// the windows of each parent; only those not already in place are raised.
void restackWindows(const std::vector<platform::HWND>& bottomToTop);

}  // namespace views
