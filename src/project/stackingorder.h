#pragma once
// The stacking-order pass after a load or paste: operator twins are stacked by SortIndex and every
// live record's SortIndex is renumbered densely from 0.

#include <functional>
#include <vector>

#include "platform/wintypes.h"

namespace project {

class CCommon;

struct StackingEntry {
  int record;
  int key;
  platform::HWND window;
};

// Shell sort with gaps n/2, n/4, …, 1 by key, ascending.
void shellSortByKey(std::vector<StackingEntry>& entries);

// Runs the pass on the calling (user-interface) thread: sorting a snapshot of the table takes
// microseconds even for tens of thousands of records, and no other thread then touches the table.
// Equal keys keep table order, which is the order the windows were created in, so that a project
// saved by this program needs no restacking. `restack` gets the windows bottom to top.
void startStackingOrder(CCommon& common,
                        const std::function<void(const std::vector<platform::HWND>&)>& restack);

}  // namespace project
