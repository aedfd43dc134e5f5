#include <gtest/gtest.h>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include "support/dumpjournal.h"
#include "support/programrun.h"

namespace {

using testsupport::ProgramRun;

ProgramRun stendor(const QStringList& arguments) {
  return testsupport::runProgram(QStringLiteral(STENDOR_EXECUTABLE), arguments);
}

// The value the dump gives for contact 1 of the design record with this caption.
QJsonObject inputOf(const QJsonObject& dump, const QString& caption) {
  for (const QJsonValue& v : dump["records"].toArray()) {
    const QJsonObject r = v.toObject();
    if (r["kind"].toString() == u"design" && r["caption"].toString() == caption)
      return r["contacts"].toArray()[0].toObject();
  }
  return {};
}

}  // namespace

// The example project runs without a window: the spectrum finds the generator's 1 kHz, the
// limit reports the signal in range and the formula turns the frequency into kilohertz.
TEST(MeasurementDemoTest, RunsHeadlessAndMeasures) {
  ASSERT_EQ(stendor({QStringLiteral("--setup")}).exitCode, 0);
  const ProgramRun run = stendor(
      {QStringLiteral("--run"), QStringLiteral(STENDOR_SOURCE_DIR "/examples/measurement-demo.sdx"),
       QStringLiteral("--for"), QStringLiteral("1500"), QStringLiteral("--dump")});
  ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
  const QJsonObject d = QJsonDocument::fromJson(run.out).object();
  EXPECT_TRUE(testsupport::journalProblems(d).isEmpty()) << run.out.toStdString();
  EXPECT_TRUE(d["messages"].toArray().isEmpty()) << run.out.toStdString();
  EXPECT_NEAR(inputOf(d, QStringLiteral("Частота_пика"))["float"].toDouble(), 1000, 48000.0 / 4096);
  EXPECT_NEAR(inputOf(d, QStringLiteral("Уровень_пика"))["float"].toDouble(), 0, 0.1);
  EXPECT_EQ(inputOf(d, QStringLiteral("В_норме"))["int"].toInt(), 1);
  EXPECT_NEAR(inputOf(d, QStringLiteral("Частота_кГц"))["float"].toDouble(), 1.0, 0.02);
  // The indicators' universal inputs show the value they received, as the watch does: a real
  // value as a real, the limit's yes or no as the integer it sent.
  for (const char* caption : {"Частота_пика", "Уровень_пика", "Частота_кГц"}) {
    const QJsonObject input = inputOf(d, QString::fromUtf8(caption));
    EXPECT_EQ(input["type"].toInt(), 12) << caption;
    EXPECT_EQ(input["value"].toString(), QString::asprintf("%f", float(input["float"].toDouble())))
        << caption;
  }
  EXPECT_EQ(inputOf(d, QStringLiteral("В_норме"))["value"].toString(), QStringLiteral("1"));
}

// Watched, the oscilloscope's universal input shows the generator's blocks by their size.
TEST(MeasurementDemoTest, AWatchedUniversalInputShowsTheArraysItReceivesBySize) {
  ASSERT_EQ(stendor({QStringLiteral("--setup")}).exitCode, 0);
  QFile demo(QStringLiteral(STENDOR_SOURCE_DIR "/examples/measurement-demo.sdx"));
  ASSERT_TRUE(demo.open(QIODevice::ReadOnly));
  QList<QByteArray> lines = demo.readAll().split('\n');
  for (QByteArray& line : lines)
    if (line.contains("ProgID=\"QOV.Scope.1\"") && line.contains("IsOperatorView=\"False\""))
      line.replace("IsDebug=\"False\"", "IsDebug=\"True\"");
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString path = dir.filePath(QStringLiteral("watched-scope.sdx"));
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(lines.join('\n'));
  file.close();
  const ProgramRun run = stendor({QStringLiteral("--run"), path, QStringLiteral("--for"),
                                  QStringLiteral("1000"), QStringLiteral("--dump")});
  ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
  const QJsonObject input =
      inputOf(QJsonDocument::fromJson(run.out).object(), QStringLiteral("Осциллограф_1"));
  EXPECT_EQ(input["type"].toInt(), 12);
  EXPECT_EQ(input["value"].toString(), QStringLiteral("size = 1024"));  // BlockSize
}

// Saving keeps every property of the components as the file's attributes, choices by their text.
TEST(MeasurementDemoTest, SavingKeepsTheComponentsProperties) {
  ASSERT_EQ(stendor({QStringLiteral("--setup")}).exitCode, 0);
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString out = dir.filePath(QStringLiteral("saved.sdx"));
  const ProgramRun run =
      stendor({QStringLiteral("--headless"), QStringLiteral("--convert"),
               QStringLiteral(STENDOR_SOURCE_DIR "/examples/measurement-demo.sdx"), out});
  ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
  QFile file(out);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QString saved = QString::fromUtf8(file.readAll());
  for (const char* attribute :
       {"Waveform=\"Синус\"", "Frequency=\"1000\"", "BlockSize=\"1024\"", "Window=\"Ханна\"",
        "FFTSize=\"4096\"", "Scale=\"дБ\"", "Averages=\"4\"", "Trigger=\"True\"", "Points=\"480\"",
        "Low=\"-1.2\"", "Hysteresis=\"0.05\"", "Expression=\"round(a) / 1000\""})
    EXPECT_EQ(saved.count(QString::fromUtf8(attribute)), 2) << attribute;  // both twins
}
