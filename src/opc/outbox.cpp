/*
 * Queues values and journal lines under one mutex and signals the receiver when both queues were
 * empty before an addition. take() empties both, which arms the next signal.
 */
#include "opc/outbox.h"

namespace opc {

void Outbox::post(Arrival arrival) {
  bool wasEmpty = false;
  {
    std::lock_guard guard(mutex_);
    wasEmpty = contents_.arrivals.empty() && contents_.journal.empty();
    contents_.arrivals.push_back(std::move(arrival));
    if (contents_.arrivals.size() > kMaxArrivals) {
      // Trimmed after the push, so the newest value is kept and the queue ends at kMaxArrivals.
      contents_.arrivals.pop_front();
      ++dropped_;
    }
  }
  // Called after the mutex is released, so the wake function may itself call take() without
  // deadlock.
  wakeIfFirst(wasEmpty);
}

void Outbox::journal(int level, std::uint32_t code, QString text) {
  bool wasEmpty = false;
  {
    std::lock_guard guard(mutex_);
    wasEmpty = contents_.arrivals.empty() && contents_.journal.empty();
    contents_.journal.push_back({level, code, std::move(text)});
    if (contents_.journal.size() > kMaxJournalLines) contents_.journal.pop_front();
  }
  wakeIfFirst(wasEmpty);
}

OutboxContents Outbox::take() {
  OutboxContents taken;
  {
    std::lock_guard guard(mutex_);
    // Swapping keeps the lock short: no element is copied while workers wait.
    taken.arrivals.swap(contents_.arrivals);
    taken.journal.swap(contents_.journal);
  }
  return taken;
}

size_t Outbox::dropped() const {
  std::lock_guard guard(mutex_);
  return dropped_;
}

void Outbox::wakeIfFirst(bool wasEmpty) {
  if (wasEmpty && wake_) wake_();
}

}  // namespace opc
