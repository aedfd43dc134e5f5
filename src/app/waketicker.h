#pragma once
// A periodic refresh that runs only while something else keeps the thread's event loop busy.
//
// Refreshes such as the title, the status counts and the ribbon's enabled states only show what
// other events changed. Ticking them on a fixed clock would wake an idle program for nothing, so
// the ticker starts at the first wake-up of the event loop and stops once its own ticks have
// been the only wake-ups for a few periods in a row; the next input, message or timer starts it
// again.

#include <QMetaObject>
#include <cstdint>
#include <functional>

namespace app {

class WakeTicker {
 public:
  // start/stop arm and disarm the periodic tick; the owner calls ticked() from each tick.
  WakeTicker(std::function<void()> start, std::function<void()> stop);
  ~WakeTicker();
  WakeTicker(const WakeTicker&) = delete;
  WakeTicker& operator=(const WakeTicker&) = delete;

  // Whether ticking is wanted at all (for example only while a window shows the title).
  void setWanted(bool wanted);
  bool isTicking() const { return m_ticking; }
  void ticked();

  // Quiet ticks in a row after which the ticker stops.
  static constexpr int kQuietTicksToStop = 3;

 private:
  void onWake();
  void setTicking(bool ticking);

  std::function<void()> m_start, m_stop;
  QMetaObject::Connection m_awake;
  bool m_wanted = false;
  bool m_ticking = false;
  std::uint64_t m_wakes = 0;
  std::uint64_t m_wakesAtLastTick = 0;
  std::uint64_t m_ticksAtLastTick = 0;
  std::uint64_t m_ticksAtLastWake = 0;
  // The ticks of all tickers (they live on the user-interface thread).
  static inline std::uint64_t s_ticks = 0;
  int m_quietTicks = 0;
};

}  // namespace app
