/*
 * Checks reading recorded history back out of an SQLite store, as points per pen or directly as
 * columns. The fixture writes a small store to a temporary directory, and request() asks it for
 * the same four pens over a chosen time range. The synchronous reads take a cancel flag that stays
 * false here; the asynchronous reader runs on a thread of its own and hands its result to the
 * context object's thread, so that test has to keep the event loop turning. The last test compares
 * the streamed columns with those trend::decimate makes of the points read whole.
 */
#include <gtest/gtest.h>
#include <QTemporaryDir>
#include <QTest>

#include "components/trend/core/historyreader.h"
#include "historyfixture.h"

using trend::HistoryRequest;
using trendtest::recorded;

namespace {

// The store is written anew for each test, and the directory removes itself with the fixture.
class HistoryReaderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    path = dir.filePath(QStringLiteral("fixture.sqlite"));
    std::vector<history::HistoryValue> values;
    for (int i = 0; i < 10; ++i) {
      values.push_back(recorded(1000 + i * 100, QStringLiteral("Генератор"), 2, i));
      // The same caption on another contact with negated values: a reader that matched the caption
      // alone would mix them into the pen for contact 2.
      values.push_back(recorded(1000 + i * 100, QStringLiteral("Генератор"), 1, -i));
      values.push_back(recorded(1050 + i * 100, QStringLiteral("Датчик"), 1, 10 * i));
    }
    history::HistoryValue integer = recorded(1500, QStringLiteral("Датчик"), 3, 0);
    // The number field stays 0 while the integer is 42, so a reader taking the wrong field would
    // give 0.
    integer.kind = history::ValueKind::Int, integer.integer = 42;
    history::HistoryValue text = recorded(1600, QStringLiteral("Датчик"), 3, 0);
    text.kind = history::ValueKind::Text, text.text = QStringLiteral("не число");
    values.push_back(integer);
    values.push_back(text);
    ASSERT_TRUE(trendtest::writeHistory(path, values));
  }
  HistoryRequest request(std::int64_t from, std::int64_t to) {
    HistoryRequest r;
    r.url = QStringLiteral("sqlite:") + path;
    r.fromMs = from, r.toMs = to;
    // The answers come in the order of these pens. The empty third one stands for a pen linked to
    // nothing and must still keep its place, or the fourth would move up.
    r.pens = {{QStringLiteral("Генератор"), 2},
              {QStringLiteral("Датчик"), 1},
              {},
              {QStringLiteral("Датчик"), 3}};
    return r;
  }
  static std::vector<double> values(const std::vector<trend::TrendPoint>& points) {
    std::vector<double> out;
    for (const trend::TrendPoint& p : points) out.push_back(p.value);
    return out;
  }
  QTemporaryDir dir;
  QString path;
};

}  // namespace

TEST_F(HistoryReaderTest, EachPenGetsItsContactsNumbersInTimeOrderWithinTheRange) {
  const std::atomic<bool> cancel{false};
  // The start is included and the end is not: contact 2 has points at 1100, 1200 and 1300, while
  // the one at 1400 is left out.
  const trend::HistoryResult r = trend::readHistory(request(1100, 1400), cancel);
  ASSERT_TRUE(r.ok) << r.error.toStdString();
  ASSERT_EQ(r.pens.size(), 4u);
  EXPECT_EQ(values(r.pens[0]), (std::vector<double>{1, 2, 3}));     // [1100, 1400)
  EXPECT_EQ(values(r.pens[1]), (std::vector<double>{10, 20, 30}));  // 1150, 1250, 1350
  EXPECT_TRUE(r.pens[2].empty());                                   // not linked
  EXPECT_TRUE(r.pens[3].empty());                                   // outside the range
  EXPECT_EQ(r.pens[0].front().timeMs, 1100);
  // An integer is a number; a text is left out.
  const trend::HistoryResult all = trend::readHistory(request(0, 10'000), cancel);
  EXPECT_EQ(values(all.pens[3]), (std::vector<double>{42}));
}

TEST_F(HistoryReaderTest, TheNewestPointsAreKeptWithinTheBound) {
  HistoryRequest r = request(0, 10'000);
  r.maxPointsPerPen = 4;
  const std::atomic<bool> cancel{false};
  const trend::HistoryResult result = trend::readHistory(r, cancel);
  ASSERT_TRUE(result.ok);
  // Of ten points the last four remain, and they still run from old to new.
  EXPECT_EQ(values(result.pens[0]), (std::vector<double>{6, 7, 8, 9}));
}

TEST_F(HistoryReaderTest, AStoreThatCannotBeReadIsAnErrorNotACrash) {
  const std::atomic<bool> cancel{false};
  // A file that does not exist, a scheme that is not supported and a directory in place of a file.
  for (const QString& url :
       {QStringLiteral("sqlite:") + dir.filePath(QStringLiteral("none")),
        QStringLiteral("ftp://nowhere"), QStringLiteral("sqlite:") + dir.path()}) {
    SCOPED_TRACE(url.toStdString());
    HistoryRequest r = request(0, 10'000);
    r.url = url;
    const trend::HistoryResult result = trend::readHistory(r, cancel);
    EXPECT_FALSE(result.ok);
    EXPECT_FALSE(result.error.isEmpty());
    // Even a failed read has one entry per pen, so a caller may index the pens without looking at
    // ok first.
    EXPECT_EQ(result.pens.size(), 4u);
  }
}

TEST_F(HistoryReaderTest, AReadOnItsThreadHandsItsResultToTheContextsThread) {
  QObject context;
  trend::AsyncHistoryRead reader;
  bool delivered = false;
  std::vector<double> got;
  // The lambda writes to locals of this test without a lock, which works because it runs on the
  // context's thread, the one waiting below.
  ASSERT_TRUE(reader.start(request(0, 10'000), &context,
                           [&](const HistoryRequest&, trend::HistoryResult& r) {
                             EXPECT_EQ(QThread::currentThread(), context.thread());
                             delivered = true;
                             got = values(r.pens[1]);
                           }));
  // Refused because the first read is still busy; its callback is never used.
  EXPECT_FALSE(reader.start(request(0, 1), &context, [](auto&, auto&) {}))
      << "a second read while one is under way";
  // Waiting this way processes events, without which the result could not reach this thread.
  ASSERT_TRUE(QTest::qWaitFor([&] { return delivered; }, 10000));
  EXPECT_EQ(got.size(), 10u);
  // A cancelled read hands nothing over.
  bool late = false;
  // The result may arrive before the reader has finished with its thread, and a start while it is
  // busy would be refused.
  ASSERT_TRUE(QTest::qWaitFor([&] { return !reader.busy(); }, 10000));
  ASSERT_TRUE(reader.start(request(0, 10'000), &context, [&](auto&, auto&) { late = true; }));
  reader.cancel();
  // Events are processed for a while, so a result handed over despite the cancel would show up in
  // late.
  QTest::qWait(200);
  EXPECT_FALSE(late);
}

// Columns read as the store streams are the columns of the points read whole, the point before
// the window deciding the first column's join; a store that is not there fails the read.
TEST_F(HistoryReaderTest, StreamedColumnsAreThoseOfThePointsReadWhole) {
  const std::atomic<bool> cancel{false};
  struct Case {
    std::int64_t from, to;
    int columns;
    std::int64_t gapMs;
  };
  // The windows include widths that do not divide evenly (300 ms into 7 columns), far more columns
  // than points, and a 10 ms slice holding a single point. The two from 1120 differ only in the
  // gap: the generator's points at 1100 and 1200 are 100 ms apart, so 60 leaves the first column
  // unjoined and 200 joins it.
  const Case cases[] = {{1000, 2000, 10, 0},  {1100, 1400, 7, 100}, {1120, 1430, 3, 60},
                        {1120, 1430, 3, 200}, {0, 5000, 4096, 100}, {1550, 1560, 5, 100}};
  for (const Case& c : cases) {
    // Reading starts one gap earlier, so that decimate also sees the point before the window;
    // anything older would be too far away to join. With a gap of 0 nothing earlier is read, which
    // suits the window from 1000, where the history begins.
    HistoryRequest whole = request(c.from - c.gapMs, c.to);
    const trend::HistoryResult points = trend::readHistory(whole, cancel);
    ASSERT_TRUE(points.ok);
    const trend::ColumnsResult streamed =
        trend::readHistoryColumns(request(c.from, c.to), c.columns, c.gapMs, cancel);
    ASSERT_TRUE(streamed.ok) << streamed.error.toStdString();
    ASSERT_EQ(streamed.pens.size(), 4u);
    for (std::size_t pen = 0; pen < 4; ++pen) {
      const std::vector<trend::Column> expected =
          trend::decimate(points.pens[pen], c.from, c.to, c.columns, c.gapMs);
      ASSERT_EQ(streamed.pens[pen].size(), expected.size());
      for (std::size_t i = 0; i < expected.size(); ++i) {
        const trend::Column &a = streamed.pens[pen][i], &b = expected[i];
        EXPECT_EQ(a.empty, b.empty) << c.from << ' ' << pen << ' ' << i;
        // Once both are known to be empty there are no values to compare.
        if (a.empty || b.empty) continue;
        EXPECT_EQ(a.minimum, b.minimum);
        EXPECT_EQ(a.maximum, b.maximum);
        EXPECT_EQ(a.first, b.first);
        EXPECT_EQ(a.last, b.last);
        EXPECT_EQ(a.joined, b.joined) << c.from << ' ' << pen << ' ' << i;
      }
    }
  }
  HistoryRequest missing = request(1000, 2000);
  missing.url = QStringLiteral("sqlite:") + dir.filePath(QStringLiteral("none/there.sqlite"));
  EXPECT_FALSE(trend::readHistoryColumns(missing, 10, 0, cancel).ok);
}
