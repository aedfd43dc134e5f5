#include "app/stallwatchdog.h"

#include <cstdio>

namespace app {
namespace {
constexpr int kTickMs = 10;
}

StallWatchdog::StallWatchdog() {
  m_thresholdMs = qEnvironmentVariableIntValue("STENDOR_STALL_REPORT_MS");
  if (m_thresholdMs <= 0) return;
  m_timer.setTimerType(Qt::PreciseTimer);
  m_timer.setInterval(kTickMs);
  QObject::connect(&m_timer, &QTimer::timeout, this, [this] { tick(); });
  m_clock.start();
  m_timer.start();
}

StallWatchdog::~StallWatchdog() {
  if (m_thresholdMs <= 0) return;
  std::fprintf(stderr, "stendor: longest UI thread stall %lld ms, %d over %lld ms\n",
               static_cast<long long>(m_longestMs), m_stalls,
               static_cast<long long>(m_thresholdMs));
}

void StallWatchdog::tick() {
  const qint64 now = m_clock.elapsed();
  if (!m_ticking) {
    // The first tick ends the start-up (setup, the project's load and start): no gap between
    // ticks, so no stall, but said apart so that a slow start stays seen.
    m_ticking = true;
    m_lastTickMs = now;
    std::fprintf(stderr, "stendor: UI thread ticking after a start-up of %lld ms\n",
                 static_cast<long long>(now));
    return;
  }
  // The time the thread did not come back beyond the tick it asked for.
  const qint64 stall = now - m_lastTickMs - kTickMs;
  m_lastTickMs = now;
  if (stall > m_longestMs) m_longestMs = stall;
  if (stall <= m_thresholdMs) return;
  ++m_stalls;
  std::fprintf(stderr, "stendor: UI thread stalled %lld ms at %lld s\n",
               static_cast<long long>(stall), static_cast<long long>(now / 1000));
}

}  // namespace app
