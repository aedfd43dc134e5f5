// The PostgreSQL store against a real server the test starts itself.

#include <gtest/gtest.h>
#include <libpq-fe.h>

#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <cmath>

#include "history/csvexport.h"
#include "history/historyurl.h"
#include "history/postgresstore.h"
#include "history/recorder.h"
#include "postgresserver.h"
#include "support/liveskip.h"
#include "support/programrun.h"

using namespace history;

namespace {

// The tab in the contact name and the Cyrillic letters go through the store with each row built
// here. All three payload fields are filled whatever the kind; callers pass 0 or an empty text for
// those the kind does not use.
HistoryValue value(std::int64_t ms, const QString& caption, ValueKind kind, double number,
                   std::int64_t integer, const QString& text) {
  HistoryValue v;
  v.timeMs = ms;
  v.caption = caption;
  v.guid = QStringLiteral("{11111111-2222-3333-4444-555555555555}");
  v.contact = 2;
  v.contactName = QStringLiteral("Выход\tB");
  v.kind = kind, v.number = number, v.integer = integer, v.text = text;
  return v;
}

// GoogleTest builds a new fixture object for each test, so each gets a fresh cluster: a test may
// kill the server or reuse a site name without disturbing the others. The server stops when the
// fixture is destroyed.
class PostgresLive : public ::testing::Test {
 protected:
  void SetUp() override {
    QString why;
    const bool ready = server.start(why);
    REQUIRE_LIVE(ready, why.toStdString());
  }
  // A failed open is recorded as a test failure, but the store is still returned and the test goes
  // on.
  std::unique_ptr<PostgresStore> store(const QString& site, const QString& station) {
    auto s = std::make_unique<PostgresStore>(server.url(), site, station);
    QString error;
    EXPECT_TRUE(s->open(error)) << error.toStdString();
    return s;
  }
  QByteArray csv(HistoryStore& s, const HistoryQuery& q = {}) {
    QByteArray text;
    QString error;
    EXPECT_TRUE(exportCsv(
        s, q, [&](const QByteArray& c) { text += c; }, error))
        << error.toStdString();
    return text;
  }
  // Asks the server over a connection of its own, past the store under test, and takes the first
  // column of the first row. A failed query, such as one on a table that does not exist, gives -1,
  // which no count can equal.
  std::int64_t scalar(const char* sql) {
    PGconn* c = PQconnectdb(server.url().toUtf8().constData());
    PGresult* r = PQexec(c, sql);
    const std::int64_t n =
        PQresultStatus(r) == PGRES_TUPLES_OK ? QByteArray(PQgetvalue(r, 0, 0)).toLongLong() : -1;
    PQclear(r);
    PQfinish(c);
    return n;
  }
  testsupport::PostgresServer server;
};

}  // namespace

TEST_F(PostgresLive, TwoStationsWriteOneSiteAndItComesBackInTimeOrder) {
  auto north = store(QStringLiteral("Цех 1"), QStringLiteral("north"));
  auto south = store(QStringLiteral("Цех 1"), QStringLiteral("south"));
  // Same station name but another site: its value at 1500 must not show up in what the first two
  // read.
  auto other = store(QStringLiteral("other"), QStringLiteral("north"));
  QString error;
  // The later value is handed over first, so the order in the CSV below has to come from the read
  // and not from the order of writing.
  ASSERT_TRUE(north->write(
      {value(3000, "A", ValueKind::Float, 0.1, 0, {}), value(1000, "A", ValueKind::Int, 0, -5, {})},
      error))
      << error.toStdString();
  ASSERT_TRUE(south->write({value(2000, "Б", ValueKind::Text, 0, 0, "a\\b\tc, \"d\"\ne")}, error));
  ASSERT_TRUE(other->write({value(1500, "X", ValueKind::Int, 0, 1, {})}, error));
  EXPECT_EQ(csv(*north),
            "time,component,contact,value\n"
            "1970-01-01T00:00:01.000Z,A,2,-5\n"
            "1970-01-01T00:00:02.000Z,Б,2,\"a\\b\tc, \"\"d\"\"\ne\"\n"
            "1970-01-01T00:00:03.000Z,A,2,0.1\n");
  // The range leaves out the value at 3000 and the caption leaves out the one at 2000, so one row
  // remains. South reads it although north wrote it: a read covers the whole site.
  EXPECT_EQ(csv(*south, {0, 2500, QStringLiteral("A")}),
            "time,component,contact,value\n1970-01-01T00:00:01.000Z,A,2,-5\n");
  EXPECT_EQ(scalar("SELECT count(DISTINCT station) FROM \"history_Цех 1\""), 2);
  std::int64_t removed = 0;
  // The argument 1 does not cap the total: one call removes both older rows, 1000 and 2000, and
  // the second of them was written by the other station.
  ASSERT_TRUE(north->removeBefore(2500, 1, removed, error)) << error.toStdString();
  EXPECT_EQ(removed, 2);
  EXPECT_EQ(csv(*north), "time,component,contact,value\n1970-01-01T00:00:03.000Z,A,2,0.1\n");
}

TEST_F(PostgresLive, ALostServerNeitherBlocksNorLosesWhatTheQueueHeld) {
  RecorderOptions options;
  options.flushMs = 5;
  options.retryMs = 100;
  options.batchLimit = 100;
  options.retentionDays = 0;
  Recorder recorder(store(QStringLiteral("plant"), QStringLiteral("s1")), options);
  std::int64_t t = 0;
  for (; t < 500; ++t) recorder.record(value(t, "A", ValueKind::Int, 0, t, {}));
  QElapsedTimer wait;
  // The first 500 must be stored before the kill, so that the later counts tell apart what was
  // saved and what waited in the queue.
  wait.start();
  while (recorder.committed() < 500 && wait.elapsed() < 10000) QThread::msleep(5);
  ASSERT_EQ(recorder.committed(), 500);

  server.kill();
  for (; t < 1000; ++t) recorder.record(value(t, "A", ValueKind::Int, 0, t, {}));
  // Taking the journal lines also clears them, so this loop consumes the line about the outage and
  // ends on it.
  wait.restart();
  while (recorder.takeJournalLines().empty() && wait.elapsed() < 10000) QThread::msleep(5);
  EXPECT_LT(wait.elapsed(), 10000) << "the lost server was not journalled";
  QString why;
  ASSERT_TRUE(server.restart(why)) << why.toStdString();
  // stop() writes what the queue still holds, so the counts after it are final.
  recorder.stop();
  EXPECT_EQ(recorder.committed(), 1000);
  EXPECT_EQ(scalar("SELECT count(*) FROM history_plant"), 1000);
  // As many distinct integers as rows: a batch tried again after the lost connection was not
  // stored twice.
  EXPECT_EQ(scalar("SELECT count(DISTINCT integer) FROM history_plant"), 1000);
}

TEST_F(PostgresLive, TheProgramRecordsTheDemoAndPrintsItBack) {
  const QString demo = QStringLiteral(STENDOR_SOURCE_DIR "/examples/measurement-demo.sdx");
  const testsupport::ProgramRun run = testsupport::runProgram(
      QStringLiteral(STENDOR_EXECUTABLE),
      {"--headless", "--run", demo, "--for", "1000", "--history", server.url()});
  ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
  const testsupport::ProgramRun out = testsupport::runProgram(
      QStringLiteral(STENDOR_EXECUTABLE),
      {"--headless", "--history-csv", server.url() + "?site=measurement-demo"});
  ASSERT_EQ(out.exitCode, 0) << out.err.toStdString();
  const QList<QByteArray> lines = out.out.split('\n');
  EXPECT_EQ(lines.first(), "time,component,contact,value");
  // Splitting also yields the header and an empty piece after the last newline, so more than 30
  // pieces mean at least 29 values.
  EXPECT_GT(lines.size(), 30);
}

// A server that is down when the run starts costs the run nothing: the values wait in the queue,
// the journal says the server cannot be reached, and once it is up they flow. A URI libpq cannot
// read is still refused at the start.
TEST_F(PostgresLive, ARunStartedWhileTheServerIsDownRecordsOnceItIsUp) {
  const QString demo = QStringLiteral(STENDOR_SOURCE_DIR "/examples/measurement-demo.sdx");
  server.kill();
  QProcess run;
  run.start(QStringLiteral(STENDOR_EXECUTABLE),
            {"--headless", "--run", demo, "--for", "5000", "--history", server.url()});
  ASSERT_TRUE(run.waitForStarted());
  // The run is meant to last 5 seconds; still being alive after 1.5 shows that the unreachable
  // server did not end it.
  EXPECT_FALSE(run.waitForFinished(1500)) << run.readAllStandardError().toStdString();
  QString why;
  ASSERT_TRUE(server.restart(why)) << why.toStdString();
  ASSERT_TRUE(run.waitForFinished(60000));
  const QByteArray table = run.readAllStandardOutput();
  EXPECT_EQ(run.exitCode(), 0) << run.readAllStandardError().toStdString();
  EXPECT_TRUE(table.contains("cannot reach the server")) << table.toStdString();
  EXPECT_GT(scalar("SELECT count(*) FROM \"history_measurement-demo\""), 30);
  // Values from before the server came up are there too (the queue held them).
  EXPECT_GT(scalar("SELECT max(time_ms) - min(time_ms) FROM \"history_measurement-demo\""), 3000);

  // "%zz" is not a valid percent escape, so the URI fails to parse before a connection is tried.
  // That ends the run with code 1 and a single line of error text.
  const testsupport::ProgramRun malformed = testsupport::runProgram(
      QStringLiteral(STENDOR_EXECUTABLE),
      {"--headless", "--run", demo, "--for", "10", "--history", "postgresql://%zz@127.0.0.1/db"});
  EXPECT_EQ(malformed.exitCode, 1) << malformed.err.toStdString();
  EXPECT_EQ(malformed.err.count('\n'), 1) << malformed.err.toStdString();
}

// A history on the server replays like a file: its contacts come from the table, its values in
// time order.
TEST_F(PostgresLive, AServersHistoryReplaysIntoTheProject) {
  auto site = store(QStringLiteral("plant"), QStringLiteral("s1"));
  std::vector<HistoryValue> values;
  for (int i = 0; i < 50; ++i) {
    HistoryValue v =
        value(1'800'000'000'000 + i, QStringLiteral("Давление"), ValueKind::Float, i * 0.5, 0, {});
    // These replace the guid and contact set by value(). The value of "other" below keeps the
    // defaults and is the one reported as not in the project.
    v.guid = QStringLiteral("{6D000005-0000-4000-8000-000000000005}");
    v.contact = 1;
    values.push_back(v);
  }
  // Written last, but its time falls among the first fifty.
  values.push_back(value(1'800'000'000'010, QStringLiteral("other"), ValueKind::Int, 0, 1, {}));
  QString error;
  ASSERT_TRUE(site->write(values, error)) << error.toStdString();
  const testsupport::ProgramRun run = testsupport::runProgram(
      QStringLiteral(STENDOR_EXECUTABLE),
      {"--headless", "--replay", server.url() + "?site=plant", "--speed", "max", "--run",
       QStringLiteral(STENDOR_SOURCE_DIR "/tests/history/data/limit-consumer.sdx"), "--dump"});
  ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
  EXPECT_TRUE(
      run.out.contains("replay: 50 values delivered; not in the project: 1 values of 1 "
                       "components"))
      << run.out.toStdString();
  // The last of the fifty values is 49 * 0.5 = 24.5, so finding it in the dump shows that the
  // replay ran to its end in time order.
  EXPECT_TRUE(run.out.contains("\"value\":\"24.500000\"")) << run.out.toStdString();
}

// Transitions go through the recorder's thread into the site's alarm table, each row naming the
// station, and come back in time order; a site recorded before that table existed has none.
TEST_F(PostgresLive, AlarmTransitionsGoIntoTheSitesAlarmTableWithTheStation) {
  {
    // The inner block destroys the recorder, and the store it owns, before the table is read. The
    // later transition is recorded first, so the export has to sort.
    Recorder recorder(store(QStringLiteral("Цех 1"), QStringLiteral("north")));
    for (std::int64_t t : {2000, 1000}) {
      AlarmEventRow r;
      r.timeMs = t;
      r.guid = QStringLiteral("{G}");
      r.caption = QStringLiteral("Давление");
      r.contact = 1;
      r.level = QStringLiteral("HH");
      r.from = QStringLiteral("normal");
      r.to = t == 1000 ? QStringLiteral("active-unacknowledged") : QStringLiteral("normal");
      r.priority = 1;
      r.message = QStringLiteral("выше\tграницы");
      // NaN stands for "no value": it becomes NULL in the table, counted below, and an empty field
      // in the CSV.
      r.value = t == 1000 ? 0.95 : std::nan("");
      recorder.recordAlarm(r);
    }
    recorder.stop();
    EXPECT_EQ(recorder.committedAlarms(), 2);
  }
  EXPECT_EQ(scalar("SELECT count(*) FROM \"alarms_Цех 1\" WHERE station = 'north'"), 2);
  EXPECT_EQ(scalar("SELECT count(*) FROM \"alarms_Цех 1\" WHERE value IS NULL"), 1);
  // The reader's station "x" wrote nothing, yet it gets north's rows: the station does not narrow
  // a read.
  PostgresStore reader(server.url(), QStringLiteral("Цех 1"), QStringLiteral("x"));
  QString error;
  ASSERT_TRUE(reader.openForReading(error)) << error.toStdString();
  QByteArray text;
  ASSERT_TRUE(exportAlarmsCsv(
      reader, {}, [&](const QByteArray& c) { text += c; }, error))
      << error.toStdString();
  EXPECT_EQ(text.toStdString(),
            "time,source,state,priority,message,value,user\n"
            "1970-01-01T00:00:01.000Z,Давление,active-unacknowledged,1,выше\tграницы,0.95,\n"
            "1970-01-01T00:00:02.000Z,Давление,normal,1,выше\tграницы,,\n");

  // Opening a site nobody has recorded succeeds for reading, and the export gives the header alone
  // instead of an error.
  PostgresStore never(server.url(), QStringLiteral("never"), QStringLiteral("x"));
  ASSERT_TRUE(never.openForReading(error));
  text.clear();
  ASSERT_TRUE(exportAlarmsCsv(
      never, {}, [&](const QByteArray& c) { text += c; }, error))
      << error.toStdString();
  EXPECT_EQ(text, "time,source,state,priority,message,value,user\n");
}
