/*
 * Generates reports from small text templates in a test folder and compares the returned path, the
 * bytes on disk and what the recording user interface was asked or told to open. The wanted path
 * goes in through state.reportPath and the final one comes back there. Settings, state, values and
 * recorded questions carry over from one call to the next within a test, so the order of the calls
 * matters.
 */
#include "report/core/generation.h"

#include <sys/stat.h>

#include <QFileInfo>

#include "platform/messagebox.h"
#include "report/reportfixture.h"

using report::ExistingReport;
using report::ReportSettings;

namespace {

// A UTF-8 byte order mark. Expected reports begin with one whether the template had it, as in the
// first test, or not, as in the second.
const QByteArray kBom("\xEF\xBB\xBF");

class GenerationTest : public testsupport::ReportFolderTest {
 protected:
  void SetUp() override {
    ReportFolderTest::SetUp();
    settings.templateName = QStringLiteral("t.txt");
    settings.autoName = true;
    values.set(QStringLiteral("U1"), QStringLiteral("12,5"));
  }
  QString generate() { return report::generateReport(settings, state, values, cwd, ui); }

  ReportSettings settings;
  report::ReportState state;
  report::ValuesDatabase values;
  report::RecordingReportUi ui;
};

}  // namespace

TEST_F(GenerationTest, ATextReportIsUtf8WithBomAndCrLf) {
  // One line ends in CR LF and the other in LF alone; both must come out as CR LF. X has no value,
  // so its marker stays.
  write(QStringLiteral("t.txt"), kBom + "T=&U1/&;\r\nЗначение &X/& &U1/&\n");
  state.reportPath = path(QStringLiteral("out/sub/day"));  // folders that do not exist yet
  EXPECT_EQ(generate(), path(QStringLiteral("out/sub/day.txt")));
  EXPECT_EQ(read(QStringLiteral("out/sub/day.txt")), kBom + "T=12,5;\r\nЗначение &X/& 12,5\r\n");
  EXPECT_EQ(state.reportPath, path(QStringLiteral("out/sub/day.txt")));
  EXPECT_TRUE(ui.asked.isEmpty());
  EXPECT_TRUE(ui.opened.isEmpty());

  // Now the marker without a value becomes a dash, the result type gives r the extension .dtu, and
  // show has the finished file opened.
  settings.replaceLeftovers = true;
  settings.show = true;
  settings.reportType = report::kResultReport;
  state.reportPath = path(QStringLiteral("r"));
  generate();
  EXPECT_EQ(read(QStringLiteral("r.dtu")), kBom + "T=12,5;\r\nЗначение - 12,5\r\n");
  EXPECT_EQ(ui.opened, QStringList{path(QStringLiteral("r.dtu"))});
}

TEST_F(GenerationTest, AnExistingReportIsReplacedKeptOrNumbered) {
  write(QStringLiteral("t.txt"), "v=&U1/&");
  state.reportPath = path(QStringLiteral("day"));
  // day.txt does not exist yet, so this call asks nothing and leaves the file the four steps
  // collide with.
  generate();
  struct Step {
    ExistingReport answer;
    const char* value;
    const char* written;  // "" when nothing is
  } steps[] = {
      {ExistingReport::KeepAndCreateNew, "1", "day(2).txt"},
      {ExistingReport::KeepAndCreateNew, "2", "day(3).txt"},
      {ExistingReport::Keep, "3", ""},
      {ExistingReport::Replace, "4", "day.txt"},
  };
  for (const Step& s : steps) {
    ui.existingAnswer = s.answer;
    values.set(QStringLiteral("U1"), QString::fromUtf8(s.value));
    const QString written = generate();
    EXPECT_EQ(written, *s.written ? path(QString::fromUtf8(s.written)) : QString()) << s.value;
    if (*s.written) {
      EXPECT_EQ(read(QString::fromUtf8(s.written)), kBom + "v=" + s.value);
    }
    // state.reportPath is not set again between the steps, yet the question still names day.txt
    // after day(2).txt was written. Numbering starts from that name: the second step finds 2 taken
    // and goes on to 3.
    EXPECT_EQ(ui.asked.back(), path(QStringLiteral("day.txt")));
  }
  EXPECT_EQ(read(QStringLiteral("day(2).txt")), kBom + "v=1");  // kept
  EXPECT_EQ(ui.asked.size(), 4);
}

TEST_F(GenerationTest, WithoutANameOrATemplateTheRulesOfTheNamesApply) {
  write(QStringLiteral("t.txt"), "v=&U1/&");
  generate();  // no name received: the bare extension in the current directory
  EXPECT_EQ(read(QStringLiteral(".txt")), kBom + "v=12,5");

  settings.autoName = false;  // the save dialog: cancelled, then a name without extension
  state.reportPath = path(QStringLiteral("old.txt"));
  // saveAnswer has not been set yet, which stands for the cancelled dialog; the old path is
  // cleared too.
  EXPECT_EQ(generate(), QString());
  EXPECT_EQ(state.reportPath, QString());
  ui.saveAnswer = path(QStringLiteral("chosen"));
  EXPECT_EQ(generate(), path(QStringLiteral("chosen.txt")));

  settings.templateName.clear();  // no template: nothing
  // An answer is ready, so the empty result comes from the missing template name and not from a
  // cancelled dialog.
  ui.saveAnswer = path(QStringLiteral("none.txt"));
  EXPECT_EQ(generate(), QString());
  EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("none.txt"))));
}

TEST_F(GenerationTest, OtherTypesWriteNothing) {
  write(QStringLiteral("t.txt"), "v");
  state.reportPath = path(QStringLiteral("x"));
  // With t.txt as the template, Word and Excel reports end in a message, while 7 and -1 end in
  // silence.
  struct Case {
    int type;
    bool message;
  } cases[] = {{report::kWordReport, true}, {report::kExcelReport, true}, {7, false}, {-1, false}};
  for (const Case& c : cases) {
    platform::clearRecordedMessageBoxes();
    settings.reportType = c.type;
    EXPECT_EQ(generate(), QString()) << c.type;
    EXPECT_EQ(platform::recordedMessageBoxes().size(), c.message ? 1u : 0u) << c.type;
    if (c.message) {
      EXPECT_EQ(platform::recordedMessageBoxes().back().text,
                QStringLiteral("Невозможно сохранить отчет в выбранном формате!"));
    }
  }
  EXPECT_EQ(QDir(cwd).entryList(QDir::Files), QStringList{QStringLiteral("t.txt")});
}

TEST_F(GenerationTest, ShowingAndPastingUseTheCurrentReport) {
  state.reportPath = path(QStringLiteral("r.txt"));
  write(QStringLiteral("r.txt"), kBom + "a &P/& b &P/&\r\n");
  report::pasteFromBuffer(QStringLiteral("P"), settings, state, ui);  // no clipboard: nothing
  EXPECT_EQ(read(QStringLiteral("r.txt")), kBom + "a &P/& b &P/&\r\n");
  ui.clipboard = QStringLiteral("clip");
  // Only the first of the two markers takes the clipboard text; the second stays in the file.
  report::pasteFromBuffer(QStringLiteral("P"), settings, state, ui);
  EXPECT_EQ(read(QStringLiteral("r.txt")), kBom + "a clip b &P/&\r\n");

  report::showReport(settings, state, ui);
  settings.reportType = report::kExcelReport;  // no workbook written yet
  report::showReport(settings, state, ui);
  EXPECT_EQ(ui.opened, QStringList{path(QStringLiteral("r.txt"))});
}

TEST_F(GenerationTest, ATemplateThatCannotBeReadKeepsTheLastReport) {
  ASSERT_EQ(::mkfifo(QFile::encodeName(path(QStringLiteral("fifo.txt"))).constData(), 0600), 0);
  ASSERT_TRUE(QDir(cwd).mkdir(QStringLiteral("folder.txt")));
  state.reportPath = path(QStringLiteral("day.txt"));
  write(QStringLiteral("day.txt"), kBom + "the last report");
  // Missing, a folder, a FIFO (which would wait for a writer for ever), a device without end.
  const char* templates[] = {"missing.txt", "folder.txt", "fifo.txt", "/dev/zero"};
  QStringList lines;
  const report::ReportJournal journal = [&lines](const QString& text) { lines << text; };
  for (const char* templ : templates) {
    settings.templateName = QString::fromUtf8(templ);
    EXPECT_EQ(report::generateReport(settings, state, values, cwd, ui, nullptr, journal), QString())
        << templ;
    EXPECT_EQ(read(QStringLiteral("day.txt")), kBom + "the last report") << templ;
  }
  // One line for each template, in their order, so index 2 is the FIFO. Asserted because the
  // indexing below needs the lines.
  ASSERT_EQ(lines.size(), 4);
  EXPECT_TRUE(lines[0].contains(path(QStringLiteral("missing.txt")))) << lines[0].toStdString();
  EXPECT_TRUE(lines[2].contains(QStringLiteral("не обычный файл"))) << lines[2].toStdString();
}
