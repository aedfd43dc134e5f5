#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include "history/historyvalue.h"
#include "history/sqlitestore.h"
#include "support/programrun.h"

// Replaying a recorded history into the project it came from: a generator linked into a limit
// check whose input is watched (and so recorded).

namespace {

using history::HistoryValue;
using history::ValueKind;
using testsupport::ProgramRun;

const QString kProject =
    QStringLiteral(STENDOR_SOURCE_DIR "/tests/history/data/limit-consumer.sdx");
const QString kLimitGuid = QStringLiteral("{6D000005-0000-4000-8000-000000000005}");
const QString kGeneratorGuid = QStringLiteral("{6D000000-0000-4000-8000-000000000000}");
constexpr std::int64_t kStart = 1'800'000'000'000;

ProgramRun replayProgram(const QStringList& arguments) {
  return testsupport::runProgram(QStringLiteral(STENDOR_EXECUTABLE), arguments);
}

HistoryValue value(std::int64_t timeMs, const QString& guid, int contact, double number) {
  HistoryValue v;
  v.timeMs = timeMs;
  v.guid = guid;
  v.caption = guid == kLimitGuid ? QStringLiteral("Давление") : QStringLiteral("другой");
  v.contact = contact;
  v.contactName = QStringLiteral("Вход");
  v.number = number;
  return v;
}

// The limit's input every `stepMs`: 0, 0.25, 0.5, … (so no two are alike).
std::vector<HistoryValue> inputs(int count, std::int64_t stepMs) {
  std::vector<HistoryValue> values;
  for (int i = 0; i < count; ++i)
    values.push_back(value(kStart + i * stepMs, kLimitGuid, 1, i * 0.25));
  return values;
}

QString writeHistory(const QTemporaryDir& dir, const std::vector<HistoryValue>& values,
                     const QString& name = QStringLiteral("recorded.sqlite")) {
  const QString file = dir.filePath(name);
  history::SqliteStore store(file);
  QString error;
  EXPECT_TRUE(store.open(error)) << error.toStdString();
  EXPECT_TRUE(store.write(values, error)) << error.toStdString();
  return file;
}

// The limit's input values as recorded by the run, one row each.
QStringList limitInputs(const QString& file) {
  const ProgramRun csv =
      replayProgram({"--headless", "--history-csv", "sqlite:" + file, "--component", "Давление"});
  EXPECT_EQ(csv.exitCode, 0) << csv.err.toStdString();
  QStringList seen;
  for (const QByteArray& line : csv.out.split('\n')) {
    const QStringList f = QString::fromUtf8(line).split(u',');
    if (f.size() == 4 && f[2] == u"1") seen << f[3];
  }
  return seen;
}

QString replayLine(const QByteArray& dump) {
  for (const QJsonValue& e : QJsonDocument::fromJson(dump)["journal"].toArray())
    if (e["text"].toString().startsWith(u"replay:")) return e["text"].toString();
  return {};
}

}  // namespace

// The limit sees the recorded values in their order and none of the generator's live ones; what
// the project does not have is counted on one line.
TEST(HistoryReplay, TheConsumerSeesTheRecordedValuesInOrderAndNothingLive) {
  QTemporaryDir dir;
  // At the recorded pace, over 0.6 s: the generator would send a dozen blocks meanwhile.
  std::vector<HistoryValue> values = inputs(20, 30);
  values.push_back(
      value(kStart + 5, QStringLiteral("{11111111-2222-4333-8444-555555555555}"), 1, 9));
  values.push_back(
      value(kStart + 6, QStringLiteral("{11111111-2222-4333-8444-555555555555}"), 2, 9));
  values.push_back(value(kStart + 7, kLimitGuid, 77, 9));
  const QString recorded = writeHistory(dir, values);
  const QString again = dir.filePath(QStringLiteral("again.sqlite"));
  const ProgramRun run = replayProgram({"--headless", "--replay", "sqlite:" + recorded, "--run",
                                        kProject, "--history", "sqlite:" + again, "--dump"});
  ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();

  QStringList expected;
  for (int i = 0; i < 20; ++i) expected << QString::number(i * 0.25);
  EXPECT_EQ(limitInputs(again), expected);
  EXPECT_EQ(replayLine(run.out),
            "replay: 20 values delivered; not in the project: 2 values of 1 components, 1 values "
            "of 1 contacts");
  for (const QJsonValue& r : QJsonDocument::fromJson(run.out)["records"].toArray())
    if (r["guid"].toString() == kLimitGuid && r["kind"].toString() == u"design") {
      EXPECT_EQ(r["contacts"][0]["value"].toString(), "4.750000")
          << QJsonDocument(r.toObject()).toJson().toStdString();
    }

  // A replay of the replay's recording records the same rows again
  // (within a millisecond, the order of different contacts' rows is the components' own).
  const QString third = dir.filePath(QStringLiteral("third.sqlite"));
  ASSERT_EQ(replayProgram({"--headless", "--replay", "sqlite:" + again, "--speed", "max", "--run",
                           kProject, "--history", "sqlite:" + third})
                .exitCode,
            0);
  auto rows = [](const QString& file) {
    QStringList all;
    for (const QByteArray& line :
         replayProgram({"--headless", "--history-csv", "sqlite:" + file}).out.split('\n'))
      all << QString::fromUtf8(line).section(u',', 1);
    all.sort();
    return all;
  };
  EXPECT_EQ(rows(third), rows(again));

  // One component's values alone: the other component's are not read at all.
  const ProgramRun one =
      replayProgram({"--headless", "--replay", "sqlite:" + recorded, "--component", "Давление",
                     "--speed", "max", "--run", kProject, "--dump"});
  ASSERT_EQ(one.exitCode, 0) << one.err.toStdString();
  EXPECT_EQ(replayLine(one.out),
            "replay: 20 values delivered; not in the project: 1 values of 1 contacts");
}

// Each row is one delivery: a value recorded many times in a row (a constant signal) is delivered
// as often, and recorded again as often.
TEST(HistoryReplay, RepeatedValuesAreEachDelivered) {
  QTemporaryDir dir;
  std::vector<HistoryValue> values;
  for (int i = 0; i < 12; ++i) values.push_back(value(kStart + i * 10, kLimitGuid, 1, 1.5));
  const QString recorded = writeHistory(dir, values);
  const QString again = dir.filePath(QStringLiteral("again.sqlite"));
  const ProgramRun run =
      replayProgram({"--headless", "--replay", "sqlite:" + recorded, "--speed", "max", "--run",
                     kProject, "--history", "sqlite:" + again, "--dump"});
  ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
  EXPECT_EQ(replayLine(run.out), "replay: 12 values delivered");
  EXPECT_EQ(limitInputs(again), QStringList(12, QStringLiteral("1.5")));
}

// Values recorded at an output go along its links, and the output's live sends are muted.
TEST(HistoryReplay, AnOutputsValuesGoAlongItsLinksInsteadOfItsLiveSends) {
  QTemporaryDir dir;
  std::vector<HistoryValue> values;
  for (int i = 0; i < 20; ++i) values.push_back(value(kStart + i * 30, kGeneratorGuid, 2, 7 + i));
  const QString recorded = writeHistory(dir, values);
  const QString again = dir.filePath(QStringLiteral("again.sqlite"));
  const ProgramRun run = replayProgram({"--headless", "--replay", "sqlite:" + recorded, "--run",
                                        kProject, "--history", "sqlite:" + again, "--dump"});
  ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
  QStringList expected;
  for (int i = 0; i < 20; ++i) expected << QString::number(7 + i);
  EXPECT_EQ(limitInputs(again), expected);
  EXPECT_EQ(replayLine(run.out), "replay: 20 values delivered");
}

// A live run of the measurement demo replayed into the demo records what the live run recorded:
// every watched contact's values, one row for each.
TEST(HistoryReplay, TheDemoReplayedRecordsWhatItsLiveRunRecorded) {
  const QString demo = QStringLiteral(STENDOR_SOURCE_DIR "/examples/measurement-demo.sdx");
  QTemporaryDir dir;
  const QString live = dir.filePath(QStringLiteral("live.sqlite"));
  const QString replayed = dir.filePath(QStringLiteral("replayed.sqlite"));
  ASSERT_EQ(
      replayProgram({"--headless", "--run", demo, "--for", "1000", "--history", "sqlite:" + live})
          .exitCode,
      0);
  const ProgramRun run = replayProgram({"--headless", "--replay", "sqlite:" + live, "--speed", "4",
                                        "--run", demo, "--history", "sqlite:" + replayed});
  ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
  auto rows = [](const QString& file) {
    QStringList all;
    for (const QByteArray& line :
         replayProgram({"--headless", "--history-csv", "sqlite:" + file}).out.split('\n'))
      all << QString::fromUtf8(line).section(u',', 1);
    all.sort();
    return all;
  };
  const QStringList recorded = rows(live);
  EXPECT_GT(recorded.size(), 100);
  EXPECT_EQ(rows(replayed), recorded);
}

// --from and --to choose [from, to); the recorded pace holds the values back, --speed hurries them:
// within --for 1500 a recording of one value a second gives two, ten times faster all five.
TEST(HistoryReplay, TheWindowAndThePaceDecideWhatIsDelivered) {
  QTemporaryDir dir;
  const QString tenths = writeHistory(dir, inputs(10, 10), QStringLiteral("tenths.sqlite"));
  const QString again = dir.filePath(QStringLiteral("window.sqlite"));
  const ProgramRun window = replayProgram(
      {"--headless", "--replay", "sqlite:" + tenths, "--from", "2027-01-15T08:00:00.030Z", "--to",
       "2027-01-15T08:00:00.060Z", "--run", kProject, "--history", "sqlite:" + again, "--dump"});
  ASSERT_EQ(window.exitCode, 0) << window.err.toStdString();
  EXPECT_EQ(limitInputs(again), (QStringList{"0.75", "1", "1.25"}));

  const QString seconds = writeHistory(dir, inputs(5, 1000), QStringLiteral("seconds.sqlite"));
  const struct {
    const char* speed;
    const char* delivered;
  } cases[] = {{"1", "replay: 2 values delivered"}, {"10", "replay: 5 values delivered"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.speed);
    const ProgramRun paced =
        replayProgram({"--headless", "--replay", "sqlite:" + seconds, "--speed", c.speed, "--run",
                       kProject, "--for", "1500", "--dump"});
    ASSERT_EQ(paced.exitCode, 0) << paced.err.toStdString();
    EXPECT_EQ(replayLine(paced.out), c.delivered);
  }
  // Without --for the run ends with the last value.
  const ProgramRun untilDone = replayProgram({"--headless", "--replay", "sqlite:" + seconds,
                                              "--speed", "20", "--run", kProject, "--dump"});
  ASSERT_EQ(untilDone.exitCode, 0) << untilDone.err.toStdString();
  EXPECT_EQ(replayLine(untilDone.out), "replay: 5 values delivered");
}

// Recording into the store being replayed would read its own rows back without end.
TEST(HistoryReplay, ReplayingIntoTheSameStoreIsRefusedAndBadArgumentsSayWhy) {
  QTemporaryDir dir;
  const QString recorded = writeHistory(dir, inputs(3, 10));
  const QString sameFile = dir.path() + QStringLiteral("/./recorded.sqlite");
  const struct {
    QStringList arguments;
    int exitCode;
    const char* err;
  } cases[] = {
      {{"--headless", "--replay", "sqlite:" + recorded, "--run", kProject, "--history",
        "sqlite:" + sameFile},
       1,
       "same store"},
      {{"--headless", "--replay", "sqlite:" + recorded}, 2, "--run"},
      {{"--headless", "--replay", "sqlite:" + recorded, "--run", kProject, "--speed", "-1"},
       2,
       "--speed"},
      {{"--headless", "--run", kProject, "--speed", "2"}, 2, "--replay"},
      {{"--headless", "--replay", "sqlite:" + dir.filePath("none.sqlite"), "--run", kProject},
       1,
       "none.sqlite"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arguments.join(u' ').toStdString());
    const ProgramRun r = replayProgram(c.arguments);
    EXPECT_EQ(r.exitCode, c.exitCode) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains(c.err)) << r.err.toStdString();
    EXPECT_EQ(r.err.count('\n'), 1) << r.err.toStdString();
  }
  EXPECT_EQ(limitInputs(recorded).size(), 3) << "the replayed store was changed";
}

// A long history goes through in chunks, every value delivered.
TEST(HistoryReplay, ALongHistoryIsDeliveredWhole) {
  QTemporaryDir dir;
  const QString recorded = writeHistory(dir, inputs(200'000, 1));
  const ProgramRun run = replayProgram({"--headless", "--replay", "sqlite:" + recorded, "--speed",
                                        "max", "--run", kProject, "--dump"});
  ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
  EXPECT_EQ(replayLine(run.out), "replay: 200000 values delivered");
}
