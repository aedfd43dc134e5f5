#include "connection.h"

#include <algorithm>
#include <system_error>

#include "pollcycle.h"
#include "quality.h"

namespace modbus {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

namespace {
// A device that cannot keep up must not make the queue grow without end: past this the oldest
// writes go (a later value for the same register replaces a waiting one anyway).
constexpr std::size_t kMaxWaitingWrites = 10000;
}  // namespace

Connection::Connection(int index, Endpoint endpoint, ConnectionOptions options, Outbox& outbox)
    : m_index(index),
      m_endpoint(std::move(endpoint)),
      m_options(options),
      m_outbox(outbox),
      m_epoch(Clock::now()) {}

Connection::~Connection() {
  requestStop();
  if (m_thread.joinable()) m_thread.join();
}

bool Connection::start() {
  try {
    m_thread = std::thread([this] { run(); });
  } catch (const std::system_error&) {
    m_finished = true;
    return false;
  }
  return true;
}

void Connection::requestStop() {
  {
    std::lock_guard lock(m_mutex);
    m_stop = true;
  }
  m_wake.notify_all();
}

void Connection::addPoint(int subscriber, const Point& point, int periodMs) {
  {
    std::lock_guard lock(m_mutex);
    m_entries[subscriber] = Entry{point, milliseconds(periodMs), Clock::now(), 0, false};
  }
  m_wake.notify_all();
}

void Connection::addWriter(int subscriber) {
  std::lock_guard lock(m_mutex);
  m_writers.insert(subscriber);
}

void Connection::remove(int subscriber) {
  std::lock_guard lock(m_mutex);
  m_entries.erase(subscriber);
  m_writers.erase(subscriber);
  std::erase_if(m_writes, [subscriber](const WriteJob& w) { return w.subscriber == subscriber; });
}

void Connection::write(int subscriber, const Point& point, const Words& words, bool multiple) {
  {
    std::lock_guard lock(m_mutex);
    auto same = std::find_if(m_writes.begin(), m_writes.end(), [&](const WriteJob& w) {
      return w.subscriber == subscriber && w.point.table == point.table &&
             w.point.address == point.address;
    });
    if (same != m_writes.end()) {
      // The writer already heard of this register's failure: the newer value is told of once
      // it lands, not failed again.
      *same = WriteJob{subscriber, point, words, multiple, same->failureReported};
    } else {
      if (m_writes.size() >= kMaxWaitingWrites) m_writes.pop_front();
      m_writes.push_back(WriteJob{subscriber, point, words, multiple, false});
    }
  }
  m_wake.notify_all();
}

bool Connection::pause(std::unique_lock<std::mutex>& lock, milliseconds d) {
  m_wake.wait_for(lock, d, [this] { return m_stop; });
  return !m_stop;
}

void Connection::beginOutage(int q, const QString& why) {
  if (m_outage) return;
  m_outage = true;
  m_outbox.journal(JournalLine{m_index, 1,
                               QStringLiteral("Modbus: нет связи с %1 (%2: %3)")
                                   .arg(m_endpoint.text(), quality::text(q), why)});
}

void Connection::endOutage() {
  if (!m_outage) return;
  m_outage = false;
  m_outbox.journal(JournalLine{
      m_index, 3, QStringLiteral("Modbus: связь с %1 восстановлена").arg(m_endpoint.text())});
}

void Connection::run() {
  DeviceSession session(m_endpoint, m_options.timeouts);
  milliseconds backoff(m_options.minBackoffMs);
  std::vector<Arrival> arrivals;
  std::vector<int> ids;
  std::vector<Point> points;
  std::unique_lock lock(m_mutex);
  while (!m_stop) {
    const auto now = Clock::now();
    std::vector<WriteJob> writes(std::make_move_iterator(m_writes.begin()),
                                 std::make_move_iterator(m_writes.end()));
    m_writes.clear();
    ids.clear();
    points.clear();
    auto next = now + milliseconds(1000);
    for (auto& [id, e] : m_entries) {
      if (e.due <= now) {
        ids.push_back(id);
        points.push_back(e.point);
        // The next due time on the period's grid from the connection's start, so points of one
        // period fall due together and share their requests.
        const auto periods = (now - m_epoch) / e.period + 1;
        e.due = m_epoch + periods * e.period;
      }
      next = std::min(next, e.due);
    }
    if (writes.empty() && ids.empty()) {
      m_wake.wait_until(lock, next);
      continue;
    }
    lock.unlock();

    int failed = quality::kGood;
    std::size_t answered = 0;  // writes the device answered (done or refused)
    if (!session.connected()) failed = session.connect();
    std::vector<Reading> readings;
    if (failed == quality::kGood) {
      for (const WriteJob& w : writes) {
        const int q = session.write(w.point.table, w.point.address,
                                    std::span(w.words.w, static_cast<std::size_t>(w.words.count)),
                                    w.multiple);
        if (q < 0) {
          failed = q;
          break;
        }
        arrivals.push_back(Arrival{w.subscriber, 0, q});
        ++answered;
        endOutage();
      }
      if (failed == quality::kGood) {
        readings = readPoints(session, points, m_options.combine);
        for (const Reading& r : readings)
          if (r.quality >= 0) {
            endOutage();
            break;
          }
        for (const Reading& r : readings)
          if (r.quality < 0) {
            failed = r.quality;
            break;
          }
      }
    }
    if (failed != quality::kGood) {
      beginOutage(failed, session.lastError());
      // A write the device did not answer is tried again once it does (a setpoint is not lost
      // with the connection); its component hears of the failure once, and later of the write.
      for (std::size_t i = answered; i < writes.size(); ++i) {
        if (!writes[i].failureReported)
          arrivals.push_back(Arrival{writes[i].subscriber, 0, failed});
        writes[i].failureReported = true;
      }
      readings.resize(points.size(), Reading{0, failed});
      for (Reading& r : readings)
        if (r.quality == quality::kBadResponse && failed != quality::kBadResponse)
          r.quality = failed;
    }

    lock.lock();
    if (failed != quality::kGood) {
      // Back in front, in order, unless a newer value for the same register came meanwhile or
      // its writer has gone.
      for (std::size_t i = writes.size(); i-- > answered;) {
        const WriteJob& w = writes[i];
        const auto newer = std::find_if(m_writes.begin(), m_writes.end(), [&](const WriteJob& n) {
          return n.subscriber == w.subscriber && n.point.table == w.point.table &&
                 n.point.address == w.point.address;
        });
        if (newer != m_writes.end())
          newer->failureReported = newer->failureReported || w.failureReported;
        else if (m_writers.count(w.subscriber) && m_writes.size() < kMaxWaitingWrites)
          m_writes.push_front(w);
      }
    }
    for (std::size_t i = 0; i < ids.size(); ++i) {
      auto it = m_entries.find(ids[i]);
      if (it == m_entries.end()) continue;
      Entry& e = it->second;
      const Reading& r = readings[i];
      // Good values go at every poll; a fault once, until it changes.
      if (r.quality != quality::kGood && e.reported && e.lastQuality == r.quality) continue;
      e.reported = true;
      e.lastQuality = r.quality;
      arrivals.push_back(Arrival{ids[i], r.value, r.quality});
    }
    m_outbox.post(arrivals);
    if (failed != quality::kGood && !session.connected()) {
      if (!pause(lock, backoff)) break;
      backoff = std::min(backoff * 2, milliseconds(m_options.maxBackoffMs));
    } else if (failed == quality::kGood) {
      backoff = milliseconds(m_options.minBackoffMs);
    }
  }
  lock.unlock();
  session.close();
  m_finished = true;
}

}  // namespace modbus
