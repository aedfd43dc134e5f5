#pragma once
// An event that stays signalled until reset, as the host's component-call guard needs.

#include <condition_variable>
#include <mutex>

namespace platform {

class ManualResetEvent {
 public:
  explicit ManualResetEvent(bool signalled = false) : m_signalled(signalled) {}
  void set() {
    std::lock_guard lock(m_mutex);
    m_signalled = true;
    m_changed.notify_all();
  }
  void reset() {
    std::lock_guard lock(m_mutex);
    m_signalled = false;
  }
  void wait() {
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [this] { return m_signalled; });
  }
  bool isSet() const {
    std::lock_guard lock(m_mutex);
    return m_signalled;
  }

 private:
  mutable std::mutex m_mutex;
  std::condition_variable m_changed;
  bool m_signalled;
};

}  // namespace platform
