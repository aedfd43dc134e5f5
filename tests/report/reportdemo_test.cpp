// The report demo run by the program itself: a selector, a text input naming the report and a
// pulse triggering it; the report file appears beside the template with the selector's value.

#include <gtest/gtest.h>

#include <unistd.h>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "support/programrun.h"

TEST(ReportDemoTest, AHeadlessRunWritesTheReportWithTheValues) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  for (const char* name : {"report-demo.sdx", "report-demo-template.txt"})
    ASSERT_TRUE(QFile::copy(QStringLiteral(STENDOR_EXAMPLES "/") + QLatin1String(name),
                            folder.filePath(QLatin1String(name))));
  // The template and the report are relative to the current directory of the run.
  const QByteArray dir = QFile::encodeName(folder.path());
  const testsupport::ProgramRun run = testsupport::runProgram(
      QStringLiteral(STENDOR_PROGRAM),
      {QStringLiteral("--headless"), QStringLiteral("--run"), folder.filePath("report-demo.sdx"),
       QStringLiteral("--for"), QStringLiteral("3000")},
      60000, [dir] {
        if (chdir(dir.constData()) != 0) _exit(3);
      });
  ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
  QFile report(folder.filePath(QStringLiteral("Протокол.txt")));
  ASSERT_TRUE(report.open(QIODevice::ReadOnly)) << run.err.toStdString();
  EXPECT_EQ(report.readAll().toStdString(),
            "\xEF\xBB\xBFПротокол испытания\r\nЗначение задатчика: 12,5\r\nПримечание: -\r\n");
}
