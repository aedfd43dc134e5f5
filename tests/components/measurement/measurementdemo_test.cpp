#include <gtest/gtest.h>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <array>
#include <vector>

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

// The example project with links added before its end, as "from contact, from component, to
// contact, to component" (the components' GUID numbers), and texts of it replaced.
QString demoWithLinks(const QTemporaryDir& dir, const std::vector<std::array<int, 4>>& links,
                      const std::vector<std::pair<QByteArray, QByteArray>>& replaced) {
  QFile demo(QStringLiteral(STENDOR_SOURCE_DIR "/examples/measurement-demo.sdx"));
  if (!demo.open(QIODevice::ReadOnly)) return {};
  QByteArray text = demo.readAll();
  QByteArray added;
  auto guid = [](int n) {
    return QStringLiteral("{6D%1-0000-4000-8000-%2}")
        .arg(n, 6, 10, QChar(u'0'))
        .arg(n, 12, 10, QChar(u'0'))
        .toUtf8();
  };
  int next = 50;
  for (const auto& [fromContact, from, toContact, to] : links) {
    added += "\t<ConnectionLink ownGUID=\"{6E0000" + QByteArray::number(next) +
             "-0000-4000-8000-0000000000" + QByteArray::number(next) + "}\" firstContNum=\"" +
             QByteArray::number(fromContact) + "\" firstCont_hostGUID=\"" + guid(from) +
             "\" secondContNum=\"" + QByteArray::number(toContact) + "\" secondCont_hostGUID=\"" +
             guid(to) + "\" linkColor=\"32768\" isVertical=\"False\"/>\n";
    ++next;
  }
  text.replace("</Project>", added + "</Project>");
  for (const auto& [before, after] : replaced) text.replace(before, after);
  const QString path = dir.filePath(QStringLiteral("feedback.sdx"));
  QFile out(path);
  if (!out.open(QIODevice::WriteOnly)) return {};
  out.write(text);
  return path;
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

// A feedback link made the run hang for good: each round went to both twins, doubling the work up
// to the depth bound. Now the value stops at the component it came through, the run goes on
// with the next values, and the journal says once that a loop was cut.
TEST(MeasurementDemoTest, AFeedbackLoopIsCutAndTheRunGoesOn) {
  ASSERT_EQ(stendor({QStringLiteral("--setup")}).exitCode, 0);
  constexpr int kFormula = 7, kLimit = 5;
  const struct {
    const char* name;
    std::vector<std::array<int, 4>> links;
    std::vector<std::pair<QByteArray, QByteArray>> replaced;
  } cases[] = {
      {"the formula's result to its own input b", {{5, kFormula, 2, kFormula}}, {}},
      // The formula inverts what the limit says, and the limit takes only 1 as in range: each
      // round turns the other way.
      {"formula, limit, formula",
       {{5, kFormula, 1, kLimit}, {2, kLimit, 2, kFormula}},
       {{"Expression=\"round(a) / 1000\"", "Expression=\"1 - b\""},
        {"Low=\"-1.2\"", "Low=\"0.5\""}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QTemporaryDir dir;
    const QString project = demoWithLinks(dir, c.links, c.replaced);
    ASSERT_FALSE(project.isEmpty());
    const ProgramRun run =
        testsupport::runProgram(QStringLiteral(STENDOR_EXECUTABLE),
                                {QStringLiteral("--run"), project, QStringLiteral("--for"),
                                 QStringLiteral("1500"), QStringLiteral("--dump")},
                                30000);
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    const QJsonObject d = QJsonDocument::fromJson(run.out).object();
    const QStringList problems = testsupport::journalProblems(d);
    ASSERT_EQ(problems.size(), 1) << problems.join(u'\n').toStdString();
    EXPECT_TRUE(problems[0].contains(QStringLiteral("цикл связей прерван")))
        << problems[0].toStdString();
    // The rest of the project measured as ever.
    EXPECT_NEAR(inputOf(d, QStringLiteral("Частота_пика"))["float"].toDouble(), 1000,
                48000.0 / 4096);
  }
}
