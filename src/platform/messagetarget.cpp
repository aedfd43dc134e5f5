#include "platform/messagetarget.h"

#include <atomic>
#include <mutex>
#include <unordered_map>

#include "platform/messages.h"

namespace platform {
namespace {

struct WindowTable {
  std::mutex mutex;
  std::unordered_map<HWND, MessageTarget*> targets;
};

WindowTable& table() {
  static WindowTable t;
  return t;
}

// Handles start well above zero and only grow; they stay within the positive 32-bit range
// because components pass them around as signed integers.
std::atomic<HWND> g_nextHandle{0x00010000};

}  // namespace

MessageTarget::MessageTarget() : m_handle(g_nextHandle.fetch_add(1)) {
  auto& t = table();
  std::lock_guard lock(t.mutex);
  t.targets.emplace(m_handle, this);
}

MessageTarget::~MessageTarget() {
  {
    auto& t = table();
    std::lock_guard lock(t.mutex);
    t.targets.erase(m_handle);
  }
  killAllTimers(m_handle);
}

LRESULT MessageTarget::windowProc(UINT, WPARAM, LPARAM) {
  return 0;
}

bool isWindow(HWND handle) {
  if (handle == 0) return false;
  auto& t = table();
  std::lock_guard lock(t.mutex);
  return t.targets.count(handle) != 0;
}

MessageTarget* targetFromHandle(HWND handle) {
  if (handle == 0) return nullptr;
  auto& t = table();
  std::lock_guard lock(t.mutex);
  auto it = t.targets.find(handle);
  return it == t.targets.end() ? nullptr : it->second;
}

}  // namespace platform
