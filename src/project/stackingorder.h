#pragma once
// The stacking-order pass after a load or paste: operator twins are stacked by SortIndex and every
// live record's SortIndex is renumbered densely from 0.

#include <functional>
#include <vector>

#include "platform/wintypes.h"

namespace project {

struct StackingEntry {
  int record;
  int key;
  platform::HWND window;
};

// Shell sort with gaps n/2, n/4, …, 1 by key, ascending.
void shellSortByKey(std::vector<StackingEntry>& entries);

// Runs the pass in a worker thread. The worker reads the table and writes SortIndex under the
// table lock; bringToTop is then called on the user-interface thread for each window in order.
void startStackingOrder(std::function<void(platform::HWND)> bringToTop);

// Waits until the last pass has finished its worker part (the raising follows as posted tasks).
void waitForStackingOrder();

}  // namespace project
