#pragma once
// What the workers hand to the user-interface thread: item values (copies, never shared with the
// server's buffers or the table) and journal lines. A worker posts one wake-up when the outbox
// turns non-empty; the user-interface thread takes everything at once.

#include <QString>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>

#include "opc/opctables.h"

namespace opc {

struct Arrival {
  ItemLocation at;
  automation::Variant value;
  std::uint16_t quality = kQualityUncertain;
  std::int64_t timestamp = 0;
};

struct JournalLine {
  int level = 4;
  std::uint32_t code = 0;
  QString text;
};

struct OutboxContents {
  std::deque<Arrival> arrivals;
  std::deque<JournalLine> journal;
};

class Outbox {
 public:
  // A user-interface thread that stops taking cannot make the workers grow the outbox: past this
  // the oldest values go (a newer value of the same item usually follows).
  static constexpr size_t kMaxArrivals = 200000;
  static constexpr size_t kMaxJournalLines = 1000;

  // Called (from a worker) when the outbox turns non-empty: posts 0x504 to the main frame.
  void setWake(std::function<void()> wake) { wake_ = std::move(wake); }
  void post(Arrival arrival);
  void journal(int level, std::uint32_t code, QString text);
  OutboxContents take();
  size_t dropped() const;

 private:
  void wakeIfFirst(bool wasEmpty);
  mutable std::mutex mutex_;
  OutboxContents contents_;
  size_t dropped_ = 0;
  std::function<void()> wake_;
};

}  // namespace opc
