#pragma once
// A probe for long runs: when STENDOR_STALL_REPORT_MS is set, a timer on the user-interface thread
// notices every gap between its ticks longer than that many milliseconds and says so on stderr
// ("stendor: UI thread stalled N ms"), and the longest one when the program ends. The time before
// the first tick is the start-up, reported once on its own.

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

namespace app {

class StallWatchdog : public QObject {
 public:
  // Does nothing unless the variable is set to a positive number.
  StallWatchdog();
  ~StallWatchdog() override;

 private:
  void tick();

  QTimer m_timer;
  QElapsedTimer m_clock;
  qint64 m_thresholdMs = 0;
  qint64 m_lastTickMs = 0;
  bool m_ticking = false;
  qint64 m_longestMs = 0;
  int m_stalls = 0;
};

}  // namespace app
