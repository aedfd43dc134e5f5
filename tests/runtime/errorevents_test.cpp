/*
 * Runs the built program on a copy of the measurement example whose formula is broken, and judges
 * the run by the JSON it prints. exampleWithExpression writes the altered project into a temporary
 * folder, stendor starts the program on it, and designRecord finds a component in the dump by its
 * caption. A setup run comes first, and the cases are not tried if it fails.
 */
#include <gtest/gtest.h>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include "support/programrun.h"

namespace {

using testsupport::ProgramRun;

ProgramRun stendor(const QStringList& arguments) {
  return testsupport::runProgram(QStringLiteral(STENDOR_EXECUTABLE), arguments);
}

// The measurement example with the formula's expression (both twins) replaced.
QString exampleWithExpression(const QTemporaryDir& dir, const QString& expression) {
  QFile example(QStringLiteral(STENDOR_SOURCE_DIR "/examples/measurement-demo.sdx"));
  if (!example.open(QIODevice::ReadOnly)) return {};
  QString text = QString::fromUtf8(example.readAll());
  // Replaces each occurrence, so both twins stay equal. The expression is escaped because it lands
  // inside a quoted XML attribute.
  text.replace(QStringLiteral("Expression=\"round(a) / 1000\""),
               QStringLiteral("Expression=\"%1\"").arg(expression.toHtmlEscaped()));
  const QString path = dir.filePath(QStringLiteral("formula.sdx"));
  QFile out(path);
  // An empty path tells the caller that the copy could not be made. The file is closed, and so
  // flushed, when the function returns, before the program opens it.
  if (!out.open(QIODevice::WriteOnly) || out.write(text.toUtf8()) < 0) return {};
  return path;
}

QJsonObject designRecord(const QJsonObject& dump, const QString& caption) {
  for (const QJsonValue& v : dump["records"].toArray())
    if (v.toObject()["kind"].toString() == u"design" &&
        v.toObject()["caption"].toString() == caption)
      return v.toObject();
  return {};
}

}  // namespace

// A formula the component cannot parse is journalled once, under its caption and with the place
// of the error, and the rest of the project runs and measures as before.
TEST(ErrorEventsTest, AFormulaErrorIsJournalledAndTheRunGoesOn) {
  ASSERT_EQ(stendor({QStringLiteral("--setup")}).exitCode, 0);
  // Positions count characters from one: in "round(a) / * 1000" the stray "*" is the 12th, in
  // "round(q) / 1000" the unknown name is the 7th.
  const struct {
    const char* expression;
    const char* journalled;
  } cases[] = {
      {"round(a) / * 1000", "Компонент Формула_1: Ошибка в позиции 12: ожидается значение"},
      {"round(q) / 1000", "Компонент Формула_1: Ошибка в позиции 7: неизвестное имя «q»"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.expression);
    QTemporaryDir dir;
    const QString project = exampleWithExpression(dir, QString::fromUtf8(c.expression));
    ASSERT_FALSE(project.isEmpty());
    const ProgramRun run = stendor({QStringLiteral("--run"), project, QStringLiteral("--for"),
                                    QStringLiteral("1500"), QStringLiteral("--dump")});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    const QJsonObject dump = QJsonDocument::fromJson(run.out).object();
    QStringList errors;
    for (const QJsonValue& entry : dump["journal"].toArray())
      if (entry.toObject()["level"].toInt() == 1) errors << entry.toObject()["text"].toString();
    // Comparing the whole list also catches a repeated message or a second, unrelated error.
    EXPECT_EQ(errors, QStringList{QString::fromUtf8(c.journalled)}) << run.out.toStdString();
    // The spectrum still finds the generator's 1 kHz; the formula's indicator gets nothing.
    EXPECT_NEAR(
        designRecord(dump, QStringLiteral("Частота_пика"))["contacts"][0]["float"].toDouble(), 1000,
        48000.0 / 4096);
    EXPECT_EQ(designRecord(dump, QStringLiteral("Частота_кГц"))["contacts"][0]["float"].toDouble(),
              0);
  }
}
