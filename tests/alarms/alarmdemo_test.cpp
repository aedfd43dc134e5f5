/*
 * Runs the program on two example projects for a set time and checks the alarms and the journal in
 * the JSON it dumps. Each test first needs a successful --setup run. The first test runs one
 * project twice, ending once while the alarm is active and once after it has cleared; the second
 * expects a normal alarm and no alarm lines in the journal.
 */
#include <gtest/gtest.h>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "support/programrun.h"

namespace {

using testsupport::ProgramRun;

ProgramRun stendor(const QStringList& arguments) {
  return testsupport::runProgram(QStringLiteral(STENDOR_EXECUTABLE), arguments);
}

// Keeps only the entries that start with the alarm prefix, so other journal entries do not upset
// the counts. Journal order is kept, which lets the test take lines[0] as the raise and lines[1]
// as the clearing.
QStringList alarmLines(const QJsonObject& dump) {
  QStringList lines;
  for (const QJsonValue& e : dump["journal"].toArray())
    if (e.toObject()["text"].toString().startsWith(u"Тревога "))
      lines << e.toObject()["text"].toString();
  return lines;
}

}  // namespace

// The example's slow sine crosses the limit check's upper limit a third of a second into the run
// and falls back below it (less the hysteresis) after 1.7 s: the alarm is raised, then cleared
// and still unacknowledged, one journal line per transition, and the dump lists it.
TEST(AlarmDemoTest, LimitCheckRaisesAndClearsItsAlarm) {
  ASSERT_EQ(stendor({QStringLiteral("--setup")}).exitCode, 0);
  struct Case {
    const char* runMs;
    const char* state;
    int lines;
  };
  // 1200 ms falls between the raise at about 333 ms and the clearing at about 1700 ms; 2600 ms
  // falls well after both.
  for (const Case& c :
       {Case{"1200", "active-unacknowledged", 1}, Case{"2600", "cleared-unacknowledged", 2}}) {
    const qint64 before = QDateTime::currentMSecsSinceEpoch();
    const ProgramRun run = stendor(
        {QStringLiteral("--run"), QStringLiteral(STENDOR_SOURCE_DIR "/examples/alarm-demo.sdx"),
         QStringLiteral("--for"), QString::fromLatin1(c.runMs), QStringLiteral("--dump")});
    const qint64 after = QDateTime::currentMSecsSinceEpoch();
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    const QJsonObject d = QJsonDocument::fromJson(run.out).object();
    const QJsonArray alarms = d["alarms"].toArray();
    ASSERT_EQ(alarms.size(), 1) << run.out.toStdString();
    const QJsonObject a = alarms[0].toObject();
    EXPECT_EQ(a["caption"].toString(), QStringLiteral("Давление")) << c.runMs;
    EXPECT_EQ(a["state"].toString(), QLatin1String(c.state)) << c.runMs;
    EXPECT_EQ(a["priority"].toInt(), 2);
    EXPECT_EQ(a["message"].toString(), QStringLiteral("вне границ -2.000 … 0.500"));
    const qint64 raised = a["raisedMs"].toInteger();
    // The raise must lie between the two clock readings around the run, so raisedMs has to be
    // wall-clock time since the epoch, not time since the run began.
    EXPECT_GT(raised, before) << c.runMs;
    EXPECT_LT(raised, after) << c.runMs;
    // Zero stands for an acknowledgement that never came.
    EXPECT_EQ(a["acknowledgedMs"].toInteger(), 0);
    const QStringList lines = alarmLines(d);
    ASSERT_EQ(lines.size(), c.lines) << lines.join(u'\n').toStdString();
    EXPECT_TRUE(lines[0].contains(u"активна, не квитирована")) << lines[0].toStdString();
    if (c.lines == 2) {
      // The alarm is active for roughly 1.37 s, so a bound of 1000 ms leaves room for timing
      // jitter.
      EXPECT_GT(a["clearedMs"].toInteger(), raised + 1000);
      // The bound lies below the limit of 0.5 because the value must also fall by the hysteresis
      // before the alarm clears.
      EXPECT_LT(a["value"].toDouble(), 0.45);
      EXPECT_TRUE(lines[1].contains(u"снята, не квитирована")) << lines[1].toStdString();
    } else {
      EXPECT_GT(a["value"].toDouble(), 0.5);
    }
  }
}

// A check whose value stays within its limits has its alarm, normal, and journals nothing.
TEST(AlarmDemoTest, ValueWithinLimitsRaisesNothing) {
  ASSERT_EQ(stendor({QStringLiteral("--setup")}).exitCode, 0);
  const ProgramRun run = stendor(
      {QStringLiteral("--run"), QStringLiteral(STENDOR_SOURCE_DIR "/examples/measurement-demo.sdx"),
       QStringLiteral("--for"), QStringLiteral("800"), QStringLiteral("--dump")});
  ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
  const QJsonObject d = QJsonDocument::fromJson(run.out).object();
  const QJsonArray alarms = d["alarms"].toArray();
  ASSERT_EQ(alarms.size(), 1) << run.out.toStdString();
  EXPECT_EQ(alarms[0].toObject()["state"].toString(), QStringLiteral("normal"));
  EXPECT_EQ(alarms[0].toObject()["raisedMs"].toInteger(), 0);
  EXPECT_TRUE(alarmLines(d).isEmpty());
}
