/*
 * Drives the built program as a child process through recording and CSV export, and judges it by
 * exit code, output and the database it leaves. A test usually records a short headless run into a
 * temporary SQLite file, then starts the program again to export that file, so the two halves
 * share nothing but the database. The store class is used directly only to plant a row older than
 * any run could make. Settings reach the child through the environment and the profile, so they
 * have to be in place before it starts and be put back afterwards.
 */
#include <gtest/gtest.h>

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <QThread>

#include "history/sqlitestore.h"
#include "platform/profile.h"
#include "support/programrun.h"

namespace {

using testsupport::ProgramRun;

const QString kDemo = QStringLiteral(STENDOR_SOURCE_DIR "/examples/measurement-demo.sdx");

ProgramRun stendor(const QStringList& arguments) {
  return testsupport::runProgram(QStringLiteral(STENDOR_EXECUTABLE), arguments);
}

QStringList csvLines(const ProgramRun& r) {
  QStringList lines = QString::fromUtf8(r.out).split(u'\n');
  if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
  return lines;
}

}  // namespace

TEST(HistoryProgram, ARecordedRunOfTheDemoComesBackAsCsvOfItsWatchedComponents) {
  QTemporaryDir dir;
  const QString url = QStringLiteral("sqlite:") + dir.filePath(QStringLiteral("demo.sqlite"));
  const ProgramRun run = stendor({"--headless", "--run", kDemo, "--for", "1500", "--history", url});
  ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();

  // The expected captions come from the project dump, not from a fixed list, so the demo may
  // change without this test. Only records of kind "design" are looked at.
  QSet<QString> watched;
  const ProgramRun dump = stendor({"--headless", "--dump", kDemo});
  for (const QJsonValue& v : QJsonDocument::fromJson(dump.out)["records"].toArray())
    if (v["kind"].toString() == u"design" && v["isDebug"].toBool())
      watched.insert(v["caption"].toString());
  ASSERT_FALSE(watched.isEmpty());

  const ProgramRun all = stendor({"--headless", "--history-csv", url});
  ASSERT_EQ(all.exitCode, 0) << all.err.toStdString();
  const QStringList lines = csvLines(all);
  ASSERT_GT(lines.size(), 50) << all.out.toStdString();
  EXPECT_EQ(lines.first(), "time,component,contact,value");
  QSet<QString> recorded;
  // Starts null, which compares below any text, so the first row passes. Comparing times as
  // strings gives time order only while they share one UTC format, hence the check for the
  // trailing Z.
  QString previous;
  for (qsizetype i = 1; i < lines.size(); ++i) {
    const QStringList fields = lines[i].split(u',');
    ASSERT_EQ(fields.size(), 4) << lines[i].toStdString();
    EXPECT_LE(previous, fields[0]) << "not in time order at " << lines[i].toStdString();
    EXPECT_TRUE(fields[0].endsWith(u'Z')) << lines[i].toStdString();
    previous = fields[0];
    recorded.insert(fields[1]);
  }
  // Equality works both ways: a watched component without a row fails, and so does a row of an
  // unwatched one.
  EXPECT_EQ(recorded, watched);

  // One component, and a window of time after the run: just the header.
  const ProgramRun one = stendor({"--headless", "--history-csv", url, "--component", "Формула_1"});
  ASSERT_EQ(one.exitCode, 0);
  const QStringList oneLines = csvLines(one);
  ASSERT_GT(oneLines.size(), 1);
  for (qsizetype i = 1; i < oneLines.size(); ++i)
    EXPECT_EQ(oneLines[i].split(u',')[1], "Формула_1");
  const ProgramRun later =
      stendor({"--headless", "--history-csv", url, "--from", "2999-01-01T00:00:00Z"});
  EXPECT_EQ(csvLines(later), QStringList{"time,component,contact,value"});
  // From the first row's time up to the last row's: the start is included and the end is not, so
  // at least the last row is missing. Both sizes count the header, so they compare directly.
  const ProgramRun window =
      stendor({"--headless", "--history-csv", url, "--from", lines[1].section(u',', 0, 0), "--to",
               lines.last().section(u',', 0, 0)});
  EXPECT_EQ(window.exitCode, 0);
  EXPECT_GT(csvLines(window).size(), 1);
  EXPECT_LT(csvLines(window).size(), lines.size()) << "--to is not included";
}

TEST(HistoryProgram, BadHistoryArgumentsAndMissingDatabasesSayWhyOnOneLine) {
  // Exit code 2 stands for arguments that do not fit together or cannot be parsed, 1 for a
  // database that cannot be used. The text must name the option or path at fault; for --history
  // without a run that is the missing --run.
  const struct {
    QStringList arguments;
    int exitCode;
    const char* err;
  } cases[] = {
      {{"--headless", "--run", kDemo, "--for", "10", "--history", "mysql://x"}, 2, "--history"},
      {{"--headless", "--history", "sqlite:/tmp/x.sqlite"}, 2, "--run"},
      {{"--headless", "--history-csv", "sqlite:/tmp/x.sqlite", "--from", "yesterday"}, 2, "--from"},
      {{"--headless", "--from", "2027-01-01T00:00:00Z"}, 2, "--history-csv"},
      {{"--headless", "--history-csv", "sqlite:/nonexistent/h.sqlite"}, 1, "/nonexistent/h.sqlite"},
      {{"--headless", "--history-csv", "sqlite:"}, 1, "sqlite:PATH"},
      {{"--headless", "--run", kDemo, "--for", "10", "--history", "sqlite:/proc/h/x.sqlite"},
       1,
       "/proc/h"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arguments.join(u' ').toStdString());
    const ProgramRun r = stendor(c.arguments);
    EXPECT_EQ(r.exitCode, c.exitCode) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains(c.err)) << r.err.toStdString();
    EXPECT_EQ(r.err.count('\n'), 1) << r.err.toStdString();
  }
}

// "sqlite:" alone records into the project's file under STENDOR_HOME; a run killed with SIGKILL
// while it records leaves a database the export still reads.
TEST(HistoryProgram, TheDefaultFileAndAKilledRunBothLeaveAReadableHistory) {
  const ProgramRun run =
      stendor({"--headless", "--run", kDemo, "--for", "500", "--history", "sqlite:"});
  ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
  // The file takes its name from the project file, measurement-demo.sdx. The path is built from
  // this process's STENDOR_HOME, so the child has to see the same value.
  const QString file =
      qEnvironmentVariable("STENDOR_HOME") + QStringLiteral("/history/measurement-demo.sqlite");
  ASSERT_TRUE(QFileInfo::exists(file)) << file.toStdString();
  EXPECT_GT(csvLines(stendor({"--headless", "--history-csv", "sqlite:" + file})).size(), 1);

  QTemporaryDir dir;
  const QString killed = dir.filePath(QStringLiteral("killed.sqlite"));
  // Both rounds use the same file, so the second run must also open and continue a database left
  // behind by a kill.
  for (const int afterMs : {700, 1300}) {
    SCOPED_TRACE(afterMs);
    QProcess p;
    // The run is asked to last 10 s, far longer than either delay, so the kill comes before its
    // regular end.
    p.start(QStringLiteral(STENDOR_EXECUTABLE),
            {"--headless", "--run", kDemo, "--for", "10000", "--history", "sqlite:" + killed});
    ASSERT_TRUE(p.waitForStarted());
    QThread::msleep(static_cast<unsigned long>(afterMs));
    p.kill();
    p.waitForFinished();
    const ProgramRun back = stendor({"--headless", "--history-csv", "sqlite:" + killed});
    EXPECT_EQ(back.exitCode, 0) << back.err.toStdString();
    // Only the header is required, since an early kill may come before any row is stored; value(0)
    // yields an empty string instead of asserting when there is no output.
    EXPECT_EQ(csvLines(back).value(0), "time,component,contact,value");
  }
}

// The profile's "HistoryRetentionDays" decides what a run removes of what earlier runs recorded.
TEST(HistoryProgram, TheProfilesRetentionRemovesWhatIsOlder) {
  const std::int64_t day = 24LL * 3600 * 1000;
  const struct {
    int days;
    bool oldKept;
  } cases[] = {{0, true}, {35, false}, {-1, false}, {60, true}};
  // The planted row is 40 days old, so 35 days removes it and 60 keeps it. Zero turns removal off,
  // while -1 does not: the row goes.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.days);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("h.sqlite"));
    {
      // The inner block closes this store before the program opens the same file.
      history::SqliteStore store(file);
      QString error;
      ASSERT_TRUE(store.open(error));
      history::HistoryValue old;
      old.timeMs = QDateTime::currentMSecsSinceEpoch() - 40 * day;
      old.caption = QStringLiteral("Старый");
      ASSERT_TRUE(store.write({old}, error));
    }
    ASSERT_TRUE(platform::profile::writeInt(QStringLiteral("Settings"),
                                            QStringLiteral("HistoryRetentionDays"), c.days));
    const ProgramRun run =
        stendor({"--headless", "--run", kDemo, "--for", "300", "--history", "sqlite:" + file});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    const ProgramRun old =
        stendor({"--headless", "--history-csv", "sqlite:" + file, "--component", "Старый"});
    // Two lines are the header and the old row, one is the header alone.
    EXPECT_EQ(csvLines(old).size(), c.oldKept ? 2 : 1) << old.out.toStdString();
  }
  // The profile outlives this test, and the last case would leave 60 days in it.
  platform::profile::writeInt(QStringLiteral("Settings"), QStringLiteral("HistoryRetentionDays"),
                              30);
}

// Both twins of a watched component report each value they receive or send; the history holds it
// once per delivery. A constant generator linked into a limit check, both watched: every block's
// sample is one row of the generator and one of the limit, all alike, and no more rows than the
// twin that saw most of a contact's values reported.
TEST(HistoryProgram, EachDeliveredValueIsOneRowHoweverManyTwinsReportIt) {
  QTemporaryDir dir;
  const QString url = QStringLiteral("sqlite:") + dir.filePath(QStringLiteral("constant.sqlite"));
  const QString trace = dir.filePath(QStringLiteral("trace.txt"));
  qputenv("STENDOR_VALUE_TRACE", trace.toLocal8Bit());
  const QString project =
      QStringLiteral(STENDOR_SOURCE_DIR "/tests/history/data/constant-into-limit.sdx");
  const ProgramRun run =
      stendor({"--headless", "--run", project, "--for", "600", "--history", url});
  // Cleared before the assertion below can leave the test, so that neither the export nor later
  // tests trace their values.
  qunsetenv("STENDOR_VALUE_TRACE");
  ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();

  // Reports per reporting record, by component and contact: <ms> <record> <caption> <contact> …
  QFile traceFile(trace);
  ASSERT_TRUE(traceFile.open(QIODevice::ReadOnly));
  QHash<QString, QHash<QString, int>> reportsByRecord;
  // Lines without exactly six tab-separated fields, such as the empty one at the end, are skipped.
  // The key is "caption,contact", the same text that the CSV columns 1 to 2 give below, so both
  // tables can be looked up with one key.
  for (const QByteArray& line : traceFile.readAll().split('\n')) {
    const QStringList f = QString::fromUtf8(line).split(u'\t');
    if (f.size() == 6) ++reportsByRecord[f[2] + u',' + f[3]][f[1]];
  }
  QHash<QString, int> rows;
  QSet<QString> values;
  const QStringList lines = csvLines(stendor({"--headless", "--history-csv", url}));
  for (qsizetype i = 1; i < lines.size(); ++i) {
    ++rows[lines[i].section(u',', 1, 2)];
    // Everything after the time: rows that differ only in when they were recorded collapse into
    // one entry, which shows that all samples are alike.
    values.insert(lines[i].section(u',', 1));
  }
  const QString sample = QStringLiteral("Генератор_1,2"), input = QStringLiteral("Уровень,1");
  EXPECT_GE(rows.value(sample), 5);
  EXPECT_EQ(rows.value(input), rows.value(sample)) << "one row per delivery of the sample";
  EXPECT_EQ(reportsByRecord.value(input).size(), 2) << "both twins of the limit report";
  EXPECT_EQ(values, (QSet<QString>{"Генератор_1,2,1.5", "Уровень,1,1.5", "Уровень,2,0"}));
  // The row count must be the larger of the twins' counts, not their sum: if one twin reported a
  // contact 6 times and the other 5, 6 rows are expected, not 11.
  for (auto c = reportsByRecord.constBegin(); c != reportsByRecord.constEnd(); ++c) {
    int most = 0;
    for (int n : c.value()) most = std::max(most, n);
    EXPECT_EQ(rows.value(c.key()), most) << c.key().toStdString();
  }
}
