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
    std::unique_lock lock(m_mutex);
    if (m_stopping && !m_writer.joinable()) return;
    m_stopping = true;
  }
  m_wake.notify_one();
  if (m_writer.joinable()) m_writer.join();
  std::unique_lock lock(m_mutex);
  if (m_dropped != 0) endOutage(lock);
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

void Recorder::noteFailure(std::unique_lock<std::mutex>&, const QString& error) {
  if (error != m_lastWriteError) m_journal.push_back({true, error});
  m_lastWriteError = error;
}

bool Recorder::openStore() {
  for (;;) {
    QString error;
    const bool opened = m_store->open(error);
    std::unique_lock lock(m_mutex);
    if (opened) {
      m_lastWriteError.clear();
      return true;
    }
    noteFailure(lock, error);
    if (m_stopping) {
      const auto lost = static_cast<std::int64_t>(m_queue.size());
      if (lost > 0)
        m_journal.push_back(
            {true,
             QStringLiteral("history: %1 values were not recorded: the store failed at the stop")
                 .arg(lost)});
      m_queue.clear();
      m_textHeld = 0;
      return false;
    }
    // Meanwhile the queue fills, and what it cannot take is journalled as an outage.
    m_wake.wait_for(lock, std::chrono::milliseconds(m_options.retryMs),
                    [this] { return m_stopping; });
  }
}

void Recorder::writerLoop() {
  using Clock = std::chrono::steady_clock;
  if (m_options.openOnWriter && !openStore()) return;
  std::vector<HistoryValue> batch;
  batch.reserve(m_options.batchLimit);
  std::int64_t nextRetention = 0;
  for (;;) {
    const std::int64_t now = QDateTime::currentMSecsSinceEpoch();
    if (now >= nextRetention) {
      applyRetention(now);
      nextRetention = now + kRetentionEveryMs;
    }
    bool stopping = false;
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
    } else {
      std::unique_lock lock(m_mutex);
      stopping = m_stopping;
    }
    if (batch.empty()) {
      if (stopping) return;
      continue;
    }
    QString error;
    if (m_store->write(batch, error)) {
      std::size_t text = 0;
      for (const HistoryValue& v : batch) text += static_cast<std::size_t>(v.text.size());
      std::unique_lock lock(m_mutex);
      m_committed += static_cast<std::int64_t>(batch.size());
      m_textHeld -= text;
      m_lastWriteError.clear();
      batch.clear();
      continue;
    }
    std::unique_lock lock(m_mutex);
    noteFailure(lock, error);
    if (m_stopping) {
      // The store keeps failing at the end: what is left is lost, and the journal says so.
      std::int64_t lost = static_cast<std::int64_t>(batch.size() + m_queue.size());
      m_journal.push_back(
          {true,
           QStringLiteral("history: %1 values were not recorded: the store failed at the stop")
               .arg(lost)});
      m_queue.clear();
      m_textHeld = 0;
      return;
    }
    // The batch is kept and tried again; meanwhile the queue fills and drops say so.
    m_wake.wait_for(lock, std::chrono::milliseconds(m_options.retryMs),
                    [this] { return m_stopping; });
  }
}

}  // namespace history
