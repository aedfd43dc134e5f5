/*
 * Collects values and journal lines under one mutex and hands both over in a single exchange. The
 * wake function is called only by the post that finds both lists empty, so a burst between two
 * takes causes one wake. It runs after the lock is released, which lets it call back into the
 * outbox.
 */
#include "outbox.h"

#include <utility>

namespace modbus {

void Outbox::wakeIfFirst(bool wasEmpty) {
  if (wasEmpty && m_wake) m_wake();
}

void Outbox::post(const Arrival& a) {
  std::vector<Arrival> one{a};
  post(one);
}

void Outbox::post(std::vector<Arrival>& batch) {
  if (batch.empty()) return;
  bool wasEmpty;
  {
    std::lock_guard lock(m_mutex);
    wasEmpty = m_contents.arrivals.empty() && m_contents.journal.empty();
    auto& a = m_contents.arrivals;
    a.insert(a.end(), batch.begin(), batch.end());
    // With 199990 values waiting and 20 posted, the 10 oldest are erased and counted as dropped.
    if (a.size() > kMaxArrivals) {
      const std::size_t extra = a.size() - kMaxArrivals;
      a.erase(a.begin(), a.begin() + static_cast<std::ptrdiff_t>(extra));
      m_dropped += extra;
    }
  }
  batch.clear();
  wakeIfFirst(wasEmpty);
}

void Outbox::journal(JournalLine line) {
  bool wasEmpty;
  {
    std::lock_guard lock(m_mutex);
    wasEmpty = m_contents.arrivals.empty() && m_contents.journal.empty();
    // A full journal refuses the new line and keeps the old ones, the reverse of what happens to
    // values.
    if (m_contents.journal.size() >= kMaxJournalLines) return;
    m_contents.journal.push_back(std::move(line));
  }
  wakeIfFirst(wasEmpty);
}

OutboxContents Outbox::take() {
  std::lock_guard lock(m_mutex);
  return std::exchange(m_contents, OutboxContents{});
}

std::size_t Outbox::dropped() const {
  std::lock_guard lock(m_mutex);
  return m_dropped;
}

}  // namespace modbus
