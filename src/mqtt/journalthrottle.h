#pragma once
// Keeps a repeated complaint (a flood of malformed messages) from flooding the journal: the first
// one is written, then at most one per interval, saying how many were passed over since.

#include <QtGlobal>

namespace mqtt {

class JournalThrottle {
 public:
  explicit JournalThrottle(qint64 intervalMs = 10000) : m_intervalMs(intervalMs) {}
  // Whether to write the complaint made at `nowMs` (a steady clock); `skipped` is how many were
  // passed over since the last one written.
  bool admit(qint64 nowMs, qint64& skipped) {
    if (m_lastMs >= 0 && nowMs - m_lastMs < m_intervalMs) {
      ++m_skipped;
      return false;
    }
    m_lastMs = nowMs;
    skipped = m_skipped;
    m_skipped = 0;
    return true;
  }

 private:
  qint64 m_intervalMs;
  qint64 m_lastMs = -1;
  qint64 m_skipped = 0;
};

}  // namespace mqtt
