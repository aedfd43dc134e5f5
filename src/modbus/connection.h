#pragma once
// One device's connection and the thread that polls it: the values due are read together,
// writes go first, a failure waits a growing pause (backoff) before the next connect, and each
// outage is journalled once, when it begins, and once more when the device answers again.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <set>
#include <thread>

#include "devicesession.h"
#include "outbox.h"
#include "valuecodec.h"

namespace modbus {

struct ConnectionOptions {
  Timeouts timeouts;
  int minBackoffMs = 200;
  int maxBackoffMs = 5000;
  bool combine = true;
};

class Connection {
 public:
  // `index` names the connection in the journal lines it posts.
  Connection(int index, Endpoint endpoint, ConnectionOptions options, Outbox& outbox);
  ~Connection();  // stops and joins the thread (within the response timeout)
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  // Starts the thread; false when the system refuses one.
  bool start();
  const Endpoint& endpoint() const { return m_endpoint; }

  void addPoint(int subscriber, const Point& point, int periodMs);
  void addWriter(int subscriber);
  // The subscriber's point and waiting writes go.
  void remove(int subscriber);
  void write(int subscriber, const Point& point, const Words& words, bool multiple);
  // Asks the thread to end; it ends within the response timeout.
  void requestStop();
  bool finished() const { return m_finished.load(); }

 private:
  struct Entry {
    Point point;
    std::chrono::milliseconds period;
    std::chrono::steady_clock::time_point due;
    int lastQuality = 0;
    bool reported = false;
  };
  struct WriteJob {
    int subscriber;
    Point point;
    Words words;
    bool multiple;
    bool failureReported;
  };
  void run();
  // The thread's pause: false when stopped meanwhile.
  bool pause(std::unique_lock<std::mutex>& lock, std::chrono::milliseconds d);
  void beginOutage(int quality, const QString& why);
  void endOutage();

  const int m_index;
  const Endpoint m_endpoint;
  const ConnectionOptions m_options;
  Outbox& m_outbox;
  std::mutex m_mutex;
  std::condition_variable m_wake;
  std::map<int, Entry> m_entries;  // by subscriber
  std::deque<WriteJob> m_writes;
  std::set<int> m_writers;
  bool m_stop = false;
  std::atomic<bool> m_finished{false};
  bool m_outage = false;
  std::chrono::steady_clock::time_point m_epoch;
  std::thread m_thread;
};

}  // namespace modbus
