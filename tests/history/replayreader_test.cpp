/*
 * Runs ReplayReader over an in-memory store that makes up values on demand and counts them, so the
 * tests can see how far reading has run ahead of taking. One test lets the reader fill up before
 * it takes anything, checks the count and then drains it to the end. The other destroys the reader
 * early and checks that the count stayed small. The reader owns the store, so the counter is
 * shared with the test, and it is atomic.
 */
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QThread>
#include <atomic>

#include "history/replayreader.h"

using namespace history;

namespace {

// A store of `total` values that counts how many it has handed out.
class CountingStore final : public HistoryStore {
 public:
  CountingStore(std::int64_t total, std::shared_ptr<std::atomic<std::int64_t>> produced)
      : m_total(total), m_produced(std::move(produced)) {}
  bool open(QString&) override { return true; }
  bool openForReading(QString&) override { return true; }
  bool write(const std::vector<HistoryValue>&, QString&) override { return false; }
  bool read(const HistoryQuery&, const std::function<bool(const HistoryValue&)>& row,
            QString&) override {
    HistoryValue v;
    v.guid = QStringLiteral("{g}");
    v.contact = 1;
    for (std::int64_t i = 0; i < m_total; ++i) {
      // The time doubles as a sequence number, so the taker notices a lost, repeated or swapped
      // value by comparing it with a running count.
      v.timeMs = i;
      ++*m_produced;
      // A false from the callback is a request to stop, which counts as a normal end of the read
      // and not as an error.
      if (!row(v)) return true;
    }
    return true;
  }
  bool readContacts(const HistoryQuery&, const std::function<void(const QString&, int)>& found,
                    QString&) override {
    found(QStringLiteral("{g}"), 1);
    return true;
  }
  bool removeBefore(std::int64_t, int, std::int64_t&, QString&) override { return false; }

 private:
  std::int64_t m_total;
  std::shared_ptr<std::atomic<std::int64_t>> m_produced;
};

}  // namespace

// The reader stays a few chunks ahead of the taker however long the history is, and hands over
// every value in order.
TEST(ReplayReader, ReadsAheadOnlyAFewChunksAndDeliversEveryValueInOrder) {
  auto produced = std::make_shared<std::atomic<std::int64_t>>(0);
  ReplayReaderOptions options;
  options.chunkValues = 100;
  options.chunksAhead = 3;
  ReplayReader reader(std::make_unique<CountingStore>(1'000'000, produced), {}, options);
  std::vector<std::pair<QString, int>> contacts;
  QString error;
  QElapsedTimer wait;
  wait.start();
  while (reader.contacts(contacts, error) == ReplayReader::State::Pending && wait.elapsed() < 10000)
    QThread::msleep(1);
  ASSERT_EQ(contacts, (std::vector<std::pair<QString, int>>{{"{g}", 1}}));
  // Nothing has been taken yet, so after this pause the count shows how far the reader goes by
  // itself. The store counts a value before passing it on, hence one more than four chunks of 100:
  // 401.
  QThread::msleep(200);
  // Three chunks wait, a fourth is being filled.
  EXPECT_LE(produced->load(), 4 * 100 + 1);

  std::int64_t expected = 0;
  std::vector<HistoryValue> chunk;
  for (bool over = false; !over && wait.elapsed() < 60000;) {
    switch (reader.take(chunk, error)) {
      case ReplayReader::Take::Chunk:
        for (const HistoryValue& v : chunk) ASSERT_EQ(v.timeMs, expected++);
        break;
      case ReplayReader::Take::NotYet:
        QThread::yieldCurrentThread();
        break;
      case ReplayReader::Take::End:
        over = true;
        break;
      case ReplayReader::Take::Failed:
        FAIL() << error.toStdString();
    }
  }
  EXPECT_EQ(expected, 1'000'000);
}

// A reader given up half way ends its read at once.
TEST(ReplayReader, AReaderGivenUpStopsReading) {
  // The counter outlives the reader, whose destructor runs at the end of the inner block, so it
  // can still be read afterwards.
  auto produced = std::make_shared<std::atomic<std::int64_t>>(0);
  {
    ReplayReader reader(std::make_unique<CountingStore>(1'000'000'000, produced), {});
    QThread::msleep(50);
  }
  EXPECT_LT(produced->load(), 1'000'000);
}
