/*
 * Moves values and alarm rows from the callers into a HistoryStore on one writer thread. Callers
 * only append to bounded queues under m_mutex; writerLoop() takes up to a batch under the lock and
 * writes it with the lock released, so a slow store does not block record(). A batch that failed
 * stays with the writer and goes first at the next try, which keeps the order of the values. What
 * went wrong is collected as journal lines under the same mutex until the caller fetches them.
 */
#include "history/recorder.h"

#include <QDateTime>
#include <chrono>

namespace history {

namespace {

constexpr std::int64_t kDayMs = 24LL * 3600 * 1000;
constexpr std::int64_t kRetentionEveryMs = 3600LL * 1000;

}  // namespace

Recorder::Recorder(std::unique_ptr<HistoryStore> store, RecorderOptions options)
    : m_store(std::move(store)), m_options(options) {
  m_writer = std::thread([this] { writerLoop(); });
}

Recorder::~Recorder() {
  stop();
}

void Recorder::record(HistoryValue value) {
  std::unique_lock lock(m_mutex);
  if (m_stopping) return;
  const std::size_t text = static_cast<std::size_t>(value.text.size());
  // The text count also covers the writer's uncommitted batch, while m_queue.size() does not. With
  // the default limit, a value arriving when 200,000 wait is dropped; the first one accepted
  // afterwards closes the outage.
  if (m_queue.size() >= m_options.queueLimit || m_textHeld + text > m_options.textLimit) {
    if (m_dropped == 0) m_droppedFrom = value.timeMs;
    ++m_dropped;
    m_droppedTo = value.timeMs;
    return;
  }
  if (m_dropped != 0) endOutage(lock);
  m_textHeld += text;
  m_queue.push_back(std::move(value));
  // The writer sleeps until a batch is full or its flush time comes.
  if (m_queue.size() == m_options.batchLimit) m_wake.notify_one();
}

void Recorder::recordAlarm(AlarmEventRow row) {
  std::unique_lock lock(m_mutex);
  if (m_stopping) return;
  if (m_alarmQueue.size() >= kAlarmQueueLimit) {
    ++m_alarmsDropped;
    return;
  }
  m_alarmQueue.push_back(std::move(row));
}

std::int64_t Recorder::committedAlarms() const {
  std::unique_lock lock(m_mutex);
  return m_alarmsCommitted;
}

void Recorder::endOutage(std::unique_lock<std::mutex>&) {
  m_journal.push_back(
      {true,
       QStringLiteral("history: the queue was full, %1 values from %2 to %3 were not recorded")
           .arg(m_dropped)
           .arg(isoTimeUtc(m_droppedFrom), isoTimeUtc(m_droppedTo))});
  m_dropped = 0;
}

void Recorder::stop() {
  {
    // The flag is set under the mutex, so the writer cannot miss it between testing its predicate
    // and going to sleep. The lock must be gone before the join, as the writer needs it to finish.
    std::unique_lock lock(m_mutex);
    if (m_stopping && !m_writer.joinable()) return;
    m_stopping = true;
  }
  m_wake.notify_one();
  if (m_writer.joinable()) m_writer.join();
  std::unique_lock lock(m_mutex);
  // An outage is otherwise closed by the next accepted value; after the stop none will come.
  if (m_dropped != 0) endOutage(lock);
  if (m_alarmsDropped != 0)
    m_journal.push_back(
        {true, QStringLiteral("history: %1 alarm events were not recorded").arg(m_alarmsDropped)});
  m_alarmsDropped = 0;
}

std::vector<RecorderNote> Recorder::takeJournalLines() {
  std::unique_lock lock(m_mutex);
  std::vector<RecorderNote> lines;
  lines.swap(m_journal);
  return lines;
}

std::int64_t Recorder::committed() const {
  std::unique_lock lock(m_mutex);
  return m_committed;
}

void Recorder::applyRetention(std::int64_t nowMs) {
  if (m_options.retentionDays <= 0) return;
  std::int64_t removed = 0;
  QString error;
  // Runs without the lock, since a long delete would hold up record(). kDayMs makes the product 64
  // bits wide: 30 days are 2,592,000,000 ms, more than a 32-bit int holds.
  const bool ok = m_store->removeBefore(nowMs - m_options.retentionDays * kDayMs,
                                        m_options.retentionBatchRows, removed, error);
  std::unique_lock lock(m_mutex);
  if (!ok)
    m_journal.push_back({true, error});
  else if (removed > 0)
    m_journal.push_back({false, QStringLiteral("history: %1 values older than %2 days removed")
                                    .arg(removed)
                                    .arg(m_options.retentionDays)});
}

bool Recorder::openStore() {
  for (;;) {
    QString error;
    if (m_store->open(error)) {
      std::unique_lock lock(m_mutex);
      m_lastWriteError.clear();
      return true;
    }
    if (failedWrite(error, 0)) return false;
  }
}

void Recorder::writerLoop() {
  using Clock = std::chrono::steady_clock;
  if (m_options.openOnWriter && !openStore()) return;
  std::vector<HistoryValue> batch;
  batch.reserve(m_options.batchLimit);
  std::vector<AlarmEventRow> alarms;  // taken with the values, written before them
  std::int64_t nextRetention = 0;
  for (;;) {
    const std::int64_t now = QDateTime::currentMSecsSinceEpoch();
    if (now >= nextRetention) {
      applyRetention(now);
      nextRetention = now + kRetentionEveryMs;
    }
    bool stopping = false;
    // A batch left from a failed try is neither topped up nor waited for: failedWrite() has
    // already slept, and only new alarms join this try.
    if (batch.empty()) {
      std::unique_lock lock(m_mutex);
      const auto deadline = Clock::now() + std::chrono::milliseconds(m_options.flushMs);
      m_wake.wait_until(lock, deadline,
                        [this] { return m_stopping || m_queue.size() >= m_options.batchLimit; });
      stopping = m_stopping;
      const std::size_t n = std::min(m_queue.size(), m_options.batchLimit);
      for (std::size_t i = 0; i < n; ++i) {
        batch.push_back(std::move(m_queue.front()));
        m_queue.pop_front();
      }
      takeAlarms(alarms);
    } else {
      std::unique_lock lock(m_mutex);
      stopping = m_stopping;
      takeAlarms(alarms);
    }
    if (batch.empty() && alarms.empty()) {
      // The flag was read under the same lock as the queues, and record() refuses values once it
      // is set, so empty here means nothing can follow.
      if (stopping) return;
      continue;
    }
    QString error;
    if (!alarms.empty()) {
      if (m_store->writeAlarmEvents(alarms, error)) {
        std::unique_lock lock(m_mutex);
        m_alarmsCommitted += static_cast<std::int64_t>(alarms.size());
        m_lastWriteError.clear();
        alarms.clear();
      } else if (failedWrite(error, batch.size() + alarms.size())) {
        return;
      } else {
        continue;
      }
    }
    if (batch.empty()) continue;
    if (m_store->write(batch, error)) {
      // Texts count against textLimit until their commit, so their sizes are released here and not
      // when they leave the queue.
      std::size_t text = 0;
      for (const HistoryValue& v : batch) text += static_cast<std::size_t>(v.text.size());
      std::unique_lock lock(m_mutex);
      m_committed += static_cast<std::int64_t>(batch.size());
      m_textHeld -= text;
      m_lastWriteError.clear();
      batch.clear();
      continue;
    }
    if (failedWrite(error, batch.size() + alarms.size())) return;
  }
}

void Recorder::takeAlarms(std::vector<AlarmEventRow>& alarms) {
  // The caller holds the lock.
  for (AlarmEventRow& r : m_alarmQueue) alarms.push_back(std::move(r));
  m_alarmQueue.clear();
}

// An error equal to the last one is not journalled again until a write succeeds. The wait releases
// the mutex, so callers go on queueing. A stop during the wait returns false, which gives the
// caller one more try; a failure with m_stopping already set gives up. With 20,000 held, 5,000
// values and 3 alarms queued, 25,003 are reported lost.
bool Recorder::failedWrite(const QString& error, std::size_t held) {
  std::unique_lock lock(m_mutex);
  if (error != m_lastWriteError) m_journal.push_back({true, error});
  m_lastWriteError = error;
  if (m_stopping) {
    // The store keeps failing at the end: what is left is lost, and the journal says so.
    const auto lost = static_cast<std::int64_t>(held + m_queue.size() + m_alarmQueue.size());
    if (lost > 0)
      m_journal.push_back(
          {true,
           QStringLiteral("history: %1 values were not recorded: the store failed at the stop")
               .arg(lost)});
    m_queue.clear();
    m_alarmQueue.clear();
    m_textHeld = 0;
    return true;
  }
  // What failed is kept and tried again; meanwhile the queue fills and drops say so.
  m_wake.wait_for(lock, std::chrono::milliseconds(m_options.retryMs),
                  [this] { return m_stopping; });
  return false;
}

}  // namespace history
