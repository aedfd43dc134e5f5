// The report demos run by the program itself: a selector, a text input naming the report and a
// pulse triggering it; the report file appears beside the template with the selector's value,
// as text, as a Word document and as Excel workbooks.

#include <gtest/gtest.h>

#include <unistd.h>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include "office/word/documentreader.h"
#include "office/workbook/workbook.h"
#include "support/programrun.h"

namespace {

// Runs the demo project headless in a folder of its own holding it and its template; the
// report is written there.
testsupport::ProgramRun runDemo(const QTemporaryDir& folder, const char* project, const char* templ,
                                int forMs) {
  for (const char* name : {project, templ})
    EXPECT_TRUE(QFile::copy(QStringLiteral(STENDOR_EXAMPLES "/") + QLatin1String(name),
                            folder.filePath(QLatin1String(name))));
  const QByteArray dir = QFile::encodeName(folder.path());
  return testsupport::runProgram(
      QStringLiteral(STENDOR_PROGRAM),
      {QStringLiteral("--headless"), QStringLiteral("--run"),
       folder.filePath(QLatin1String(project)), QStringLiteral("--for"), QString::number(forMs)},
      180000, [dir] {
        if (chdir(dir.constData()) != 0) _exit(3);
      });
}

}  // namespace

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

TEST(ReportDemoTest, TheExcelVariantsWriteWorkbooksWithTheValues) {
  for (const auto& [project, templ, report] :
       {std::tuple{"report-demo-excel.sdx", "report-demo-excel-template.xlsx", "Протокол.xlsx"},
        std::tuple{"report-demo-excel-xls.sdx", "report-demo-excel-template.xls",
                   "Протокол.xls"}}) {
    QTemporaryDir folder;
    const testsupport::ProgramRun run = runDemo(folder, project, templ, 1500);
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    auto book = office::Workbook::open(folder.filePath(QString::fromUtf8(report)));
    ASSERT_TRUE(book) << project << ": " << run.err.toStdString();
    EXPECT_EQ(book->cellText(0, 0, 0), QStringLiteral("Протокол испытания")) << project;
    EXPECT_EQ(book->cellText(0, 1, 1), QStringLiteral("12,5")) << project;
    EXPECT_EQ(book->cellText(0, 2, 1), QStringLiteral("-")) << project;
    EXPECT_EQ(book->cellText(0, 3, 1), QStringLiteral("7")) << project;
  }
}

TEST(ReportDemoTest, TheWordVariantWritesADocxWithTheValues) {
  const QString why = office::testing::whyNoLibreOffice();
  if (!why.isEmpty()) GTEST_SKIP() << why.toStdString();
  QTemporaryDir folder;
  QElapsedTimer clock;
  clock.start();
  const testsupport::ProgramRun run =
      runDemo(folder, "report-demo-word.sdx", "report-demo-word-template.docx", 1500);
  ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
  // Two conversions by LibreOffice: the figure for the notes, not a limit.
  std::printf("Word report demo run: %lld ms\n", static_cast<long long>(clock.elapsed()));
  const auto seen =
      office::testing::readWordDocument(folder.filePath(QStringLiteral("Протокол.docx")));
  ASSERT_TRUE(seen) << run.err.toStdString();
  EXPECT_EQ(seen->body, (QStringList{QStringLiteral("Протокол испытания"),
                                     QStringLiteral("Значение задатчика: 12,5"),
                                     QStringLiteral("Примечание: -")}));
}

TEST(ReportDemoTest, AStrangersProjectCannotWriteIntoTheAutostartFolder) {
  // The demo as someone might send it: the text input names the report "evil.desktop" and the
  // report's folder is the autostart folder of the home.
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  const QString autostart = folder.filePath(QStringLiteral("home/.config/autostart"));
  ASSERT_TRUE(QDir().mkpath(autostart));
  QFile demo(QStringLiteral(STENDOR_EXAMPLES "/report-demo.sdx"));
  ASSERT_TRUE(demo.open(QIODevice::ReadOnly));
  QByteArray project = demo.readAll();
  project.replace("Text=\"Протокол\"", "Text=\"evil.desktop\"");
  project.replace("FolderName=\"\"", "FolderName=\"" + QFile::encodeName(autostart) + "\"");
  QFile stranger(folder.filePath(QStringLiteral("stranger.sdx")));
  ASSERT_TRUE(stranger.open(QIODevice::WriteOnly));
  stranger.write(project);
  stranger.close();
  ASSERT_TRUE(QFile::copy(QStringLiteral(STENDOR_EXAMPLES "/report-demo-template.txt"),
                          folder.filePath(QStringLiteral("report-demo-template.txt"))));
  const QByteArray dir = QFile::encodeName(folder.path());
  const testsupport::ProgramRun run = testsupport::runProgram(
      QStringLiteral(STENDOR_PROGRAM),
      {QStringLiteral("--headless"), QStringLiteral("--run"), stranger.fileName(),
       QStringLiteral("--for"), QStringLiteral("3000")},
      60000, [dir] {
        if (chdir(dir.constData()) != 0) _exit(3);
      });
  ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
  EXPECT_TRUE(QDir(autostart).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
  EXPECT_TRUE(QString::fromUtf8(run.err).contains(QStringLiteral("скрытая папка")))
      << run.err.toStdString();
}
