// Limits and recording set on an input contact, run headless by the program: the example's
// generator feeds the limit check's input, which carries the settings (the check's own alarm
// stays as it was). Its alarms are in the dump and the journal, its values and transitions in
// the history.

#include <gtest/gtest.h>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QTemporaryDir>

#include "support/programrun.h"

namespace {

using testsupport::ProgramRun;

ProgramRun stendorRun(const QStringList& arguments) {
  return testsupport::runProgram(QStringLiteral(STENDOR_EXECUTABLE), arguments);
}

// The alarm example with `settings` on both twins of the check's input 1, and the check not
// watched (so that only the settings make it report).
QString limitsProject(const QTemporaryDir& dir, const QByteArray& settings) {
  QFile example(QStringLiteral(STENDOR_SOURCE_DIR "/examples/alarm-demo.sdx"));
  if (!example.open(QIODevice::ReadOnly)) return {};
  QByteArrayList lines = example.readAll().split('\n');
  for (QByteArray& line : lines) {
    if (!line.contains("ProgID=\"QOV.Limit.1\"")) continue;
    line.replace("IsDebug=\"True\"", "IsDebug=\"False\"");
    const qsizetype end = line.lastIndexOf("/>");
    line = line.left(end) + ">\r\n\t\t\t<ContactSettings Contact=\"1\" " + settings +
           "/>\r\n\t\t</Component>\r";
  }
  const QString path = dir.filePath(QStringLiteral("limits.sdx"));
  QFile out(path);
  if (!out.open(QIODevice::WriteOnly)) return {};
  out.write(lines.join('\n'));
  return path;
}

// The input's alarms by level: "H" → its JSON.
QMap<QString, QJsonObject> levelAlarms(const QJsonObject& dump) {
  QMap<QString, QJsonObject> byLevel;
  for (const QJsonValue& a : dump["alarms"].toArray())
    if (a["contact"].toInt() == 1) byLevel[a["level"].toString()] = a.toObject();
  return byLevel;
}

QStringList csvLines(const ProgramRun& r) {
  QStringList lines = QString::fromUtf8(r.out).split(u'\n');
  if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
  return lines;
}

}  // namespace

// The sine (amplitude 1, 0.25 Hz) passes 0.5 a third of a second in and 0.9 after 0.7 s; a run
// of 1.3 s ends near its top (above 0.9 from 0.71 s to 1.29 s, so an on-delay of 0.7 s raises
// only the high level). Deadband, on-delay and suppression decide what is raised.
TEST(ContactLimitsProgramTest, LimitsOnAnInputRaiseAlarmsOfTheirOwnPerLevel) {
  ASSERT_EQ(stendorRun({QStringLiteral("--setup")}).exitCode, 0);
  const QByteArray levels =
      "HighHigh=\"0.9\" High=\"0.5\" Low=\"-0.5\" Deadband=\"0.05\" Priority=\"3\" "
      "Message=\"Давление на входе\" ";
  struct Case {
    const char* name;
    QByteArray settings;
    const char* high;      // the state of level H at the end; null: no such alarm
    const char* highHigh;  // of level HH
  };
  const Case cases[] = {
      {"raised", "Alarms=\"True\" " + levels, "active-unacknowledged", "active-unacknowledged"},
      {"on-delay longer than the run", "Alarms=\"True\" OnDelayMs=\"5000\" " + levels, "normal",
       "normal"},
      {"on-delay shorter than the time above high only",
       "Alarms=\"True\" OnDelayMs=\"700\" " + levels, "active-unacknowledged", "normal"},
      {"suppressed by design", "Alarms=\"True\" SuppressedByDesign=\"True\" " + levels,
       "suppressed", "suppressed"},
      {"limits off", "Alarms=\"False\" " + levels, nullptr, nullptr},
  };
  for (const Case& c : cases) {
    QTemporaryDir dir;
    const QString project = limitsProject(dir, c.settings);
    ASSERT_FALSE(project.isEmpty());
    const ProgramRun run = stendorRun({QStringLiteral("--run"), project, QStringLiteral("--for"),
                                       QStringLiteral("1300"), QStringLiteral("--dump")});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    const QJsonObject d = QJsonDocument::fromJson(run.out).object();
    const QMap<QString, QJsonObject> alarms = levelAlarms(d);
    // The check's own alarm is there whatever the input's settings say.
    int own = 0;
    for (const QJsonValue& a : d["alarms"].toArray()) own += a["contact"].toInt() == 0;
    EXPECT_EQ(own, 1) << c.name;
    if (!c.high) {
      EXPECT_TRUE(alarms.isEmpty()) << c.name;
      continue;
    }
    ASSERT_EQ(alarms.size(), 3) << c.name << run.out.toStdString();  // H, HH, L; LL not set
    EXPECT_EQ(alarms["H"]["state"].toString(), QLatin1String(c.high)) << c.name;
    EXPECT_EQ(alarms["HH"]["state"].toString(), QLatin1String(c.highHigh)) << c.name;
    EXPECT_EQ(alarms["L"]["state"].toString(), QString::fromLatin1(c.high) == u"suppressed"
                                                   ? QStringLiteral("suppressed")
                                                   : QStringLiteral("normal"))
        << c.name;
    EXPECT_EQ(alarms["H"]["priority"].toInt(), 3);
    EXPECT_EQ(alarms["HH"]["priority"].toInt(), 2);  // one step more urgent
    EXPECT_EQ(alarms["H"]["caption"].toString(), QStringLiteral("Давление"));
    EXPECT_EQ(alarms["HH"]["message"].toString(),
              QStringLiteral("Давление на входе: выше верхней аварийной границы"));
    if (QLatin1String(c.high) == QLatin1String("active-unacknowledged")) {
      EXPECT_GT(alarms["H"]["value"].toDouble(), 0.5) << c.name;
      int journalled = 0;
      for (const QJsonValue& e : d["journal"].toArray())
        journalled += e["text"].toString().contains(u"выше верхней предупредительной границы");
      EXPECT_EQ(journalled, 1) << c.name;
    }
  }
}

// Recording the input without watching the check: its values are in the history under its
// contact, and with limits the transitions are in the alarm table, exported as CSV.
TEST(ContactLimitsProgramTest, ARecordedInputAndItsAlarmTransitionsAreInTheHistory) {
  ASSERT_EQ(stendorRun({QStringLiteral("--setup")}).exitCode, 0);
  QTemporaryDir dir;
  const QString url = QStringLiteral("sqlite:") + dir.filePath(QStringLiteral("h.sqlite"));
  const QString project = limitsProject(
      dir, "Record=\"True\" Alarms=\"True\" High=\"0.5\" Priority=\"4\" Message=\"вход\"");
  const ProgramRun run = stendorRun({QStringLiteral("--run"), project, QStringLiteral("--for"),
                                     QStringLiteral("1000"), QStringLiteral("--history"), url});
  ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();

  const ProgramRun values = stendorRun({QStringLiteral("--history-csv"), url});
  ASSERT_EQ(values.exitCode, 0) << values.err.toStdString();
  const QStringList rows = csvLines(values);
  ASSERT_GT(rows.size(), 5) << values.out.toStdString();
  for (qsizetype i = 1; i < rows.size(); ++i)  // only the recorded input: nothing is watched
    EXPECT_TRUE(rows[i].contains(u",Давление,1,")) << rows[i].toStdString();

  const ProgramRun alarms =
      stendorRun({QStringLiteral("--history-csv"), url, QStringLiteral("--alarms")});
  ASSERT_EQ(alarms.exitCode, 0) << alarms.err.toStdString();
  const QStringList events = csvLines(alarms);
  ASSERT_GE(events.size(), 3) << alarms.out.toStdString();
  EXPECT_EQ(events[0], QStringLiteral("time,source,state,priority,message,value,user"));
  // The check's own alarm and the input's high level, both raised once.
  EXPECT_TRUE(alarms.out.contains(QStringLiteral(",Давление,active-unacknowledged,4,вход: выше "
                                                 "верхней предупредительной границы,0.")
                                      .toUtf8()))
      << alarms.out.toStdString();
  EXPECT_TRUE(alarms.out.contains(
      QStringLiteral(",Давление,active-unacknowledged,2,вне границ -2.000 … 0.500,").toUtf8()));

  // Without the record setting nothing of the check is recorded (it is not watched).
  QTemporaryDir other;
  const QString otherUrl = QStringLiteral("sqlite:") + other.filePath(QStringLiteral("h.sqlite"));
  const ProgramRun unrecorded = stendorRun(
      {QStringLiteral("--run"), limitsProject(other, "Alarms=\"True\" High=\"0.5\""),
       QStringLiteral("--for"), QStringLiteral("800"), QStringLiteral("--history"), otherUrl});
  ASSERT_EQ(unrecorded.exitCode, 0) << unrecorded.err.toStdString();
  EXPECT_EQ(csvLines(stendorRun({QStringLiteral("--history-csv"), otherUrl})).size(), 1);
  EXPECT_EQ(
      csvLines(stendorRun({QStringLiteral("--history-csv"), otherUrl, QStringLiteral("--alarms")}))
          .size(),
      3);
}
