/*
 * Renumbers the sort indexes of the live records and hands their windows to a callback in the new
 * order. shellSortByKey is a separate helper that the pass does not call.
 */
#include "project/stackingorder.h"

#include <algorithm>

#include "platform/messagetarget.h"
#include "project/common.h"

namespace project {

// Ten entries are sorted with gaps 5, 2 and 1. Entries with equal keys may change places, so this
// cannot stand in for the stable sort below.
void shellSortByKey(std::vector<StackingEntry>& e) {
  const size_t n = e.size();
  for (size_t gap = n / 2; gap > 0; gap /= 2) {
    for (size_t i = gap; i < n; ++i) {
      StackingEntry value = e[i];
      size_t j = i;
      for (; j >= gap && e[j - gap].key > value.key; j -= gap) e[j] = e[j - gap];
      e[j] = value;
    }
  }
}

void startStackingOrder(CCommon& common,
                        const std::function<void(const std::vector<platform::HWND>&)>& restack) {
  std::vector<StackingEntry> entries;
  for (int i = 0; i < common.recordCount(); ++i) {
    const ComponentRecord& r = common.record(i);
    if (!r.control) continue;
    const platform::HWND window = r.control->window();
    if (!platform::isWindow(window)) continue;
    // Design twins enter with key 0 whatever their sortIndex. Operator keys 5 and 2 plus one
    // design twin become 2, 1 and 0.
    entries.push_back({i, r.isOperatorView ? r.sortIndex : 0, window});
  }
  std::stable_sort(entries.begin(), entries.end(),
                   [](const StackingEntry& a, const StackingEntry& b) { return a.key < b.key; });
  std::vector<platform::HWND> windows;
  windows.reserve(entries.size());
  for (size_t pos = 0; pos < entries.size(); ++pos) {
    common.record(entries[pos].record).sortIndex = static_cast<int>(pos);
    windows.push_back(entries[pos].window);
  }
  if (restack) restack(windows);
}

}  // namespace project
