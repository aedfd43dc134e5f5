#pragma once
// Values and journal lines on their way from the connection threads to the user-interface
// thread, as copies. The first one after a take wakes the taker.

#include <QString>
#include <cstddef>
#include <functional>
#include <mutex>
#include <vector>

namespace modbus {

struct Arrival {
  int subscriber = -1;
  double value = 0;
  int quality = 0;
};

struct JournalLine {
  int connection = -1;
  int level = 1;  // 1 an error (an outage began), 3 a notice (it ended)
  QString text;
};

struct OutboxContents {
  std::vector<Arrival> arrivals;
  std::vector<JournalLine> journal;
};

class Outbox {
 public:
  // A user-interface thread that stops taking cannot make the connections grow the outbox:
  // past this the oldest values go (a newer value of the same point follows).
  static constexpr std::size_t kMaxArrivals = 200000;
  static constexpr std::size_t kMaxJournalLines = 1000;

  void setWake(std::function<void()> wake) { m_wake = std::move(wake); }
  void post(const Arrival& a);
  void post(std::vector<Arrival>& batch);  // takes the batch's contents
  void journal(JournalLine line);
  OutboxContents take();
  std::size_t dropped() const;

 private:
  void wakeIfFirst(bool wasEmpty);
  mutable std::mutex m_mutex;
  OutboxContents m_contents;
  std::size_t m_dropped = 0;
  std::function<void()> m_wake;
};

}  // namespace modbus
