#pragma once
// Takes values on the user-interface thread and writes them into a store on a thread of its own,
// in batched transactions. The queue between them is bounded: while the store cannot keep up (or
// is gone), new values are dropped, and each such outage becomes one journal line saying how many
// values of which time span were lost. Old values are removed by days of retention, in batches.

#include <QString>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "history/historystore.h"

namespace history {

struct RecorderOptions {
  std::size_t queueLimit = 200'000;  // values waiting for the writer (a second at full speed)
  // Texts held for the writer (queued or in a batch not yet committed), in characters: long texts
  // fill the memory long before the count does.
  std::size_t textLimit = 32 * 1024 * 1024;
  std::size_t batchLimit = 20'000;  // values per transaction
  int flushMs = 200;                // a batch waits at most this long for more values
  int retentionDays = 30;           // 0: keep everything
  int retentionBatchRows = 10'000;
  int retryMs = 1000;  // after a failed write, the batch is tried again this much later
  // The writer opens the store itself (a server that is down at the start costs the run nothing:
  // values wait in the queue and the store is tried again every retryMs until it opens).
  bool openOnWriter = false;
};

// A line for the journal: an error (lost values, a failing store) or a note (retention).
struct RecorderNote {
  bool error = true;
  QString text;
};

class Recorder {
 public:
  // The store must be open unless options.openOnWriter; the recorder owns it from here on.
  Recorder(std::unique_ptr<HistoryStore> store, RecorderOptions options = {});
  ~Recorder();  // stops, writing what is queued
  Recorder(const Recorder&) = delete;
  Recorder& operator=(const Recorder&) = delete;

  // User-interface thread: queues the value, or drops it when the queue is full.
  void record(HistoryValue value);
  // User-interface thread: queues an alarm transition for the store's alarm table (at most
  // kAlarmQueueLimit wait; beyond that they are dropped and the journal says so at the stop).
  void recordAlarm(AlarmEventRow row);
  static constexpr std::size_t kAlarmQueueLimit = 10'000;

  // Writes everything queued (unless the store keeps failing: then it is dropped and said so),
  // ends the writer. Journal lines are ready after it.
  void stop();

  // Lines for the journal since the last call (outages, write failures, retention); the caller
  // journals them on its own thread.
  std::vector<RecorderNote> takeJournalLines();

  // Values committed to the store so far (any thread).
  std::int64_t committed() const;
  // Alarm transitions committed so far (any thread).
  std::int64_t committedAlarms() const;

 private:
  void writerLoop();
  void endOutage(std::unique_lock<std::mutex>& lock);
  void applyRetention(std::int64_t nowMs);
  // Writer thread: true once the store is open; false when the stop came first.
  bool openStore();
  void takeAlarms(std::vector<AlarmEventRow>& alarms);
  // Journals a failed write; true when the recorder is stopping (what it held is lost), else
  // after waiting out the retry time.
  bool failedWrite(const QString& error, std::size_t held);

  std::unique_ptr<HistoryStore> m_store;
  const RecorderOptions m_options;
  mutable std::mutex m_mutex;
  std::condition_variable m_wake;
  std::deque<HistoryValue> m_queue;
  std::vector<AlarmEventRow> m_alarmQueue;
  std::int64_t m_alarmsCommitted = 0, m_alarmsDropped = 0;
  std::size_t m_textHeld = 0;  // characters of the texts queued or in the writer's batch
  bool m_stopping = false;
  std::int64_t m_committed = 0;
  // The outage in progress: values dropped, the first and last of their times.
  std::int64_t m_dropped = 0, m_droppedFrom = 0, m_droppedTo = 0;
  std::vector<RecorderNote> m_journal;
  QString m_lastWriteError;  // journalled once until a write succeeds again
  std::thread m_writer;
};

}  // namespace history
