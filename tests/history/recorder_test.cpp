/*
 * Checks how the recorder carries values from its callers to a store on a writer thread of its own
 * when that store is slow, failing, not yet open or holding expired values. Most tests hand it a
 * GatedStore and keep a pointer to its Shared state, through which they steer the store and see
 * what reached it; the retention test uses a real SQLite file. A test waits for progress with
 * waitFor() and then compares the written times, the committed counters and the journal lines.
 * Taking the journal lines clears them, so a test that needs them later has to collect them.
 */
#include <gtest/gtest.h>

#include <QDateTime>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QThread>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "history/recorder.h"
#include "history/sqlitestore.h"

using namespace history;

namespace {

// A store the test holds up or fails at will; it keeps what it was given.
class GatedStore final : public HistoryStore {
 public:
  // Held by the test and by the store through a shared_ptr, because the recorder owns the store
  // and the test cannot reach into it. The mutex guards the fields; whoever opens the gate must
  // also notify, or a held write sleeps on.
  struct Shared {
    std::mutex mutex;
    std::condition_variable changed;
    bool open = true;          // false: writes wait
    bool failing = false;      // writes fail
    bool unreachable = false;  // opening fails
    // Counted on entry, before the gate and the failure check, so waiting and failed attempts
    // count too.
    int writesEntered = 0;
    std::vector<std::int64_t> written;
    std::vector<std::int64_t> alarmsWritten;
    std::thread::id alarmThread;
  };
  explicit GatedStore(std::shared_ptr<Shared> s) : m_s(std::move(s)) {}
  // Does not look at the gate, so it answers at once; a recorder that opens its own store may call
  // it again until it succeeds.
  bool open(QString& error) override {
    std::unique_lock lock(m_s->mutex);
    if (m_s->unreachable) error = QStringLiteral("history: cannot reach the server");
    return !m_s->unreachable;
  }
  bool openForReading(QString&) override { return true; }
  bool write(const std::vector<HistoryValue>& values, QString& error) override {
    std::unique_lock lock(m_s->mutex);
    ++m_s->writesEntered;
    m_s->changed.notify_all();
    // The wait releases the mutex, so the test can read writesEntered and open the gate while the
    // writer is held here.
    m_s->changed.wait(lock, [this] { return m_s->open; });
    // Checked after the gate and before anything is kept, so a failed batch leaves no trace and
    // its retry adds no duplicates.
    if (m_s->failing) {
      error = QStringLiteral("history: the server is gone");
      return false;
    }
    for (const HistoryValue& v : values) m_s->written.push_back(v.timeMs);
    return true;
  }
  bool writeAlarmEvents(const std::vector<AlarmEventRow>& rows, QString& error) override {
    std::unique_lock lock(m_s->mutex);
    // Noted before the failure check: the test learns that an attempt was made, and on which
    // thread, even while writes fail. This method ignores the gate.
    m_s->alarmThread = std::this_thread::get_id();
    if (m_s->failing) {
      error = QStringLiteral("history: the server is gone");
      return false;
    }
    for (const AlarmEventRow& r : rows) m_s->alarmsWritten.push_back(r.timeMs);
    return true;
  }
  bool read(const HistoryQuery&, const std::function<bool(const HistoryValue&)>&,
            QString&) override {
    return true;
  }
  bool removeBefore(std::int64_t, int, std::int64_t& removed, QString&) override {
    removed = 0;
    return true;
  }

 private:
  std::shared_ptr<Shared> m_s;
};

HistoryValue at(std::int64_t ms) {
  HistoryValue v;
  v.timeMs = ms;
  v.caption = QStringLiteral("A");
  v.contact = 1;
  v.kind = ValueKind::Int;
  v.integer = ms;
  return v;
}

// Polls once a millisecond and gives up after 10 seconds, so a hang becomes a failed test. The
// condition runs on the test's thread and has to lock the shared state itself.
bool waitFor(const std::function<bool()>& done) {
  QElapsedTimer t;
  t.start();
  while (!done()) {
    if (t.elapsed() > 10000) return false;
    QThread::msleep(1);
  }
  return true;
}

}  // namespace

// The second round shows that the outage count starts anew: its line again says 7 values and not
// 14.
TEST(Recorder, AFullQueueDropsNewValuesAndEachOutageIsOneJournalLine) {
  auto shared = std::make_shared<GatedStore::Shared>();
  RecorderOptions options;
  options.queueLimit = 10;
  options.batchLimit = 10;
  options.flushMs = 1;
  options.retentionDays = 0;
  Recorder recorder(std::make_unique<GatedStore>(shared), options);
  std::vector<std::int64_t> kept;
  std::int64_t t = 1000;
  for (int outage = 0; outage < 2; ++outage) {
    // The writer is held inside a write, so the queue fills up.
    {
      std::unique_lock lock(shared->mutex);
      shared->open = false;
    }
    const int entered = shared->writesEntered;
    recorder.record(at(t)), kept.push_back(t++);
    // The writer must have taken the first value out of the queue before it is filled. Otherwise
    // that value would occupy one of the ten places and one more would be dropped than expected.
    ASSERT_TRUE(waitFor([&] {
      std::unique_lock lock(shared->mutex);
      return shared->writesEntered > entered;
    }));
    for (int i = 0; i < 10; ++i) recorder.record(at(t)), kept.push_back(t++);
    for (int i = 0; i < 7; ++i) recorder.record(at(t++));  // dropped
    // The line about dropped values appears only once a value is accepted again, which gives it an
    // end time.
    EXPECT_TRUE(recorder.takeJournalLines().empty()) << "the outage is not over yet";
    {
      std::unique_lock lock(shared->mutex);
      shared->open = true;
      shared->changed.notify_all();
    }
    const std::int64_t expected = static_cast<std::int64_t>(kept.size());
    // The queue has to drain first, or the next value could be dropped as well and prolong the
    // outage.
    ASSERT_TRUE(waitFor([&] { return recorder.committed() == expected; }));
    recorder.record(at(t)), kept.push_back(t++);  // room again: the outage ends
    const std::vector<RecorderNote> lines = recorder.takeJournalLines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(lines[0].error);
    // In the first round 1000 is in the writer, 1001 to 1010 are queued, 1011 to 1017 are dropped
    // and 1018 is accepted, leaving t at 1019. So t - 8 = 1011 is the first dropped value and t -
    // 2 = 1017 the last.
    const QString from = QDateTime::fromMSecsSinceEpoch(t - 8, Qt::UTC).toString(Qt::ISODateWithMs);
    const QString to = QDateTime::fromMSecsSinceEpoch(t - 2, Qt::UTC).toString(Qt::ISODateWithMs);
    EXPECT_EQ(
        lines[0].text,
        QStringLiteral("history: the queue was full, 7 values from %1 to %2 were not recorded")
            .arg(from, to));
    const std::int64_t all = static_cast<std::int64_t>(kept.size());
    // The next round closes the gate and counts writes, so none from this round may still be under
    // way.
    ASSERT_TRUE(waitFor([&] { return recorder.committed() == all; }));
  }
  recorder.stop();
  EXPECT_TRUE(recorder.takeJournalLines().empty());
  std::unique_lock lock(shared->mutex);
  EXPECT_EQ(shared->written, kept);
}

// Long texts count by their length: a few of them fill the queue as many short values would.
TEST(Recorder, LongTextsAreBoundedByTheirLengthNotTheirCount) {
  auto shared = std::make_shared<GatedStore::Shared>();
  // Closed before the recorder exists, so no write can finish while the texts are queued.
  shared->open = false;
  RecorderOptions options;
  options.textLimit = 1000;
  options.flushMs = 1;
  options.retentionDays = 0;
  Recorder recorder(std::make_unique<GatedStore>(shared), options);
  HistoryValue text = at(1);
  text.kind = ValueKind::Text;
  text.text = QString(400, u'x');
  for (int i = 0; i < 3; ++i) {
    text.timeMs = i;
    recorder.record(text);  // the third would hold 1 200 characters
  }
  recorder.record(at(3));  // no text: room
  {
    std::unique_lock lock(shared->mutex);
    shared->open = true;
    shared->changed.notify_all();
  }
  recorder.stop();
  std::unique_lock lock(shared->mutex);
  // Texts 0 and 1 make 800 characters, text 2 would pass the limit of 1000 and is dropped, and the
  // value at 3 has no text and fits.
  EXPECT_EQ(shared->written, (std::vector<std::int64_t>{0, 1, 3}));
  const std::vector<RecorderNote> lines = recorder.takeJournalLines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_TRUE(lines[0].text.contains("1 values")) << lines[0].text.toStdString();
}

TEST(Recorder, AStoreThatKeepsFailingIsJournalledOnceAndTheStopSaysWhatWasLost) {
  auto shared = std::make_shared<GatedStore::Shared>();
  shared->failing = true;
  RecorderOptions options;
  options.flushMs = 1;
  options.retryMs = 5;
  options.retentionDays = 0;
  Recorder recorder(std::make_unique<GatedStore>(shared), options);
  for (int i = 0; i < 3; ++i) recorder.record(at(i));
  // At least three attempts have failed by now, yet they share one journal line; the second line
  // expected below comes from the stop, which must return although the store never recovers.
  ASSERT_TRUE(waitFor([&] {
    std::unique_lock lock(shared->mutex);
    return shared->writesEntered >= 3;  // retried, not given up
  }));
  recorder.stop();
  const std::vector<RecorderNote> lines = recorder.takeJournalLines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].text, "history: the server is gone");
  EXPECT_EQ(lines[1].text, "history: 3 values were not recorded: the store failed at the stop");
}

TEST(Recorder, WritesEverythingQueuedAtTheStopAndRemovesValuesPastRetention) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("h.sqlite"));
  const std::int64_t now = QDateTime::currentMSecsSinceEpoch();
  const std::int64_t day = 24LL * 3600 * 1000;
  {
    // The block closes this store before the recorder's store opens the same file.
    SqliteStore old(path);
    QString error;
    ASSERT_TRUE(old.open(error));
    // With 30 days of retention the first two are expired and the third has a day left. The second
    // is past the limit by one second, and time passing during the test only moves it further.
    ASSERT_TRUE(
        old.write({at(now - 31 * day), at(now - 30 * day - 1000), at(now - 29 * day)}, error));
  }
  auto store = std::make_unique<SqliteStore>(path);
  QString error;
  ASSERT_TRUE(store->open(error));
  RecorderOptions options;
  options.retentionDays = 30;
  // One row at a time, so two rounds of removal are needed, and the journal must still add them up
  // into one line.
  options.retentionBatchRows = 1;
  options.flushMs = 60000;  // only the stop writes
  Recorder recorder(std::move(store), options);
  for (int i = 0; i < 1000; ++i) recorder.record(at(now + i));
  recorder.stop();
  EXPECT_EQ(recorder.committed(), 1000);
  const std::vector<RecorderNote> lines = recorder.takeJournalLines();
  ASSERT_EQ(lines.size(), 1u);
  // Removing old values is routine, so the note is not marked as an error.
  EXPECT_FALSE(lines[0].error);
  EXPECT_EQ(lines[0].text, "history: 2 values older than 30 days removed");
  SqliteStore check(path);
  ASSERT_TRUE(check.open(error));
  int count = 0;
  std::int64_t first = 0;
  ASSERT_TRUE(check.read(
      {},
      [&](const HistoryValue& v) {
        // The read goes in time order, so the first value delivered is the oldest one left;
        // returning true asks for the next. The 1000 new values and the one of 29 days make 1001.
        if (count++ == 0) first = v.timeMs;
        return true;
      },
      error));
  EXPECT_EQ(count, 1001);
  EXPECT_EQ(first, now - 29 * day);
}

// A store the writer opens itself: while it cannot be opened the values wait in the queue and the
// journal says why once; once it opens they are written. Still closed at the stop, they are lost
// and said to be.
TEST(Recorder, AStoreThatCannotBeOpenedYetMakesTheValuesWait) {
  for (const bool opensLater : {true, false}) {
    SCOPED_TRACE(opensLater);
    auto shared = std::make_shared<GatedStore::Shared>();
    shared->unreachable = true;
    RecorderOptions options;
    options.flushMs = 1;
    options.retryMs = 10;
    options.retentionDays = 0;
    // The recorder gets a store that is not open and opens it on its own thread, trying again
    // after retryMs.
    options.openOnWriter = true;
    Recorder recorder(std::make_unique<GatedStore>(shared), options);
    for (int i = 0; i < 5; ++i) recorder.record(at(i));
    std::vector<RecorderNote> lines;
    ASSERT_TRUE(waitFor([&] {
      // Lines are gathered inside the condition because taking them clears them; a plain check for
      // emptiness would lose the line.
      for (RecorderNote& n : recorder.takeJournalLines()) lines.push_back(std::move(n));
      return !lines.empty();
    }));
    QThread::msleep(50);  // several attempts, one line
    for (RecorderNote& n : recorder.takeJournalLines()) lines.push_back(std::move(n));
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].text, "history: cannot reach the server");
    EXPECT_EQ(recorder.committed(), 0);
    if (opensLater) {
      {
        std::unique_lock lock(shared->mutex);
        // No notify is needed: open() does not wait on the condition variable, and the next retry
        // sees the flag.
        shared->unreachable = false;
      }
      ASSERT_TRUE(waitFor([&] { return recorder.committed() == 5; }));
      recorder.stop();
      // Recovery adds no line of its own, and nothing was lost.
      EXPECT_TRUE(recorder.takeJournalLines().empty());
    } else {
      recorder.stop();
      const std::vector<RecorderNote> last = recorder.takeJournalLines();
      ASSERT_EQ(last.size(), 1u);
      EXPECT_EQ(last[0].text, "history: 5 values were not recorded: the store failed at the stop");
    }
  }
}

// Alarm transitions wait in a queue of their own and are written by the writer's thread, before
// the values taken with them; a failing store keeps them and writes them once it is back.
TEST(Recorder, AlarmTransitionsAreWrittenOnTheWritersThreadAndKeptWhileTheStoreFails) {
  auto shared = std::make_shared<GatedStore::Shared>();
  shared->failing = true;
  RecorderOptions options;
  options.retentionDays = 0;
  options.flushMs = 10;
  options.retryMs = 20;
  Recorder recorder(std::make_unique<GatedStore>(shared), options);
  for (std::int64_t t : {1, 2}) {
    AlarmEventRow row;
    row.timeMs = t;
    recorder.recordAlarm(row);
  }
  recorder.record(at(3));
  // The thread id is set by the first attempt, failed or not, so this waits until the writer has
  // tried.
  ASSERT_TRUE(waitFor([&] {
    std::unique_lock lock(shared->mutex);
    return shared->alarmThread != std::thread::id{};
  }));
  QThread::msleep(60);  // a few tries, all failing
  {
    std::unique_lock lock(shared->mutex);
    EXPECT_TRUE(shared->alarmsWritten.empty());
    EXPECT_TRUE(shared->written.empty());  // the values wait behind them
    EXPECT_NE(shared->alarmThread, std::this_thread::get_id());
    shared->failing = false;
  }
  // Alarms and values have separate counters: two transitions and one value.
  ASSERT_TRUE(
      waitFor([&] { return recorder.committedAlarms() == 2 && recorder.committed() == 1; }));
  recorder.stop();
  EXPECT_EQ(shared->alarmsWritten, (std::vector<std::int64_t>{1, 2}));
  EXPECT_EQ(shared->written, (std::vector<std::int64_t>{3}));
  const std::vector<RecorderNote> notes = recorder.takeJournalLines();
  ASSERT_EQ(notes.size(), 1u);  // the failure, once
  EXPECT_EQ(notes[0].text, QStringLiteral("history: the server is gone"));
}
