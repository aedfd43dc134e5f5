#include "project/stackingorder.h"

#include <thread>

#include "platform/messages.h"
#include "platform/messagetarget.h"
#include "project/common.h"

namespace project {
namespace {

std::thread& worker() {
  static std::thread t;
  return t;
}

// Joins the worker when the process ends, so it never outlives the tables.
struct WorkerJoiner {
  ~WorkerJoiner() {
    if (worker().joinable()) worker().join();
  }
} g_joiner;

}  // namespace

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

void startStackingOrder(std::function<void(platform::HWND)> bringToTop) {
  waitForStackingOrder();
  // The table of the session current now, even if another becomes current meanwhile.
  worker() = std::thread([&common = CCommon::instance(), bringToTop = std::move(bringToTop)] {
    std::vector<StackingEntry> entries;
    {
      std::lock_guard lock(common.tableLock());
      for (int i = 0; i < common.recordCount(); ++i) {
        const ComponentRecord& r = common.record(i);
        if (!r.control) continue;
        const platform::HWND window = r.control->window();
        if (!platform::isWindow(window)) continue;
        entries.push_back({i, r.isOperatorView ? r.sortIndex : 0, window});
      }
      shellSortByKey(entries);
      for (size_t pos = 0; pos < entries.size(); ++pos)
        common.record(entries[pos].record).sortIndex = static_cast<int>(pos);
    }
    std::vector<platform::HWND> windows;
    windows.reserve(entries.size());
    for (const auto& e : entries) windows.push_back(e.window);
    platform::postTask([bringToTop, windows = std::move(windows)] {
      for (platform::HWND w : windows) bringToTop(w);
    });
  });
}

void waitForStackingOrder() {
  if (worker().joinable()) worker().join();
}

}  // namespace project
