// Word and Excel reports through the report's script holder: workbooks filled by the kit and read
// back by another reader, Word documents built by LibreOffice (skipped without it) and read back
// by python3-docx, the clipboard at its marker, and the message where Word is missing.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QJsonArray>

#include "automation/classregistry.h"
#include "office/word/documentreader.h"
#include "office/workbook/independentreader.h"
#include "office/workbook/workbook.h"
#include "platform/messagebox.h"
#include "report/core/generation.h"
#include "report/reportfixture.h"
#include "report/widgets/reportcontrol.h"
#include "support/liveskip.h"

using report::ReportSettings;

namespace {

// The Office classes registered for one test and gone after it, so the other tests of the
// binary see them missing.
class OfficeReportTest : public testsupport::ReportFolderTest {
 protected:
  // Only the base class's SetUp makes the scratch folder the current directory and fills cwd,
  // which generate() hands to the report, so it comes before the rest.
  void SetUp() override {
    ReportFolderTest::SetUp();
    // The Office classes must be known before a report asks for them, and the script control
    // before the holder below is created.
    for (const char* module :
         {STENDOR_SCRIPT_CONTROL_MODULE, STENDOR_EXCEL_MODULE, STENDOR_WORD_MODULE})
      ASSERT_EQ(automation::classes::registerModule(QString::fromUtf8(module)), automation::S_OK);
    ASSERT_TRUE(holder.create(0));
    // create() alone is not taken as proof: hasControl() confirms that the holder really got its
    // script control, through which the reports here run.
    ASSERT_TRUE(holder.hasControl());
    // With auto naming the report's name is what state.reportPath holds, so each test sets that
    // field instead of answering a dialog.
    settings.autoName = true;
    // The record outlives a single test, so it is emptied here for the tests that count the boxes
    // or expect none.
    platform::clearRecordedMessageBoxes();
  }
  void TearDown() override {
    // Only the two Office classes are taken back; the script control stays registered for the rest
    // of the run.
    for (const char* module : {STENDOR_EXCEL_MODULE, STENDOR_WORD_MODULE})
      automation::classes::unregisterModule(QString::fromUtf8(module));
    ReportFolderTest::TearDown();
  }
  // Gives the path of the written report, or an empty string when none was made. No journal is
  // passed, so a test that wants the journal lines calls report::generateReport itself.
  QString generate() { return report::generateReport(settings, state, values, cwd, ui, &scripts); }
  void set(const char* name, const QString& value) { values.set(QString::fromUtf8(name), value); }

  component_base::ScriptHolder holder;
  // Built from holder, which therefore has to be declared above it: members are constructed in the
  // order of declaration and destroyed in reverse.
  report::HolderScripts scripts{holder};
  ReportSettings settings;
  // Lives across calls: generate() leaves the written workbook's path in it, and a later
  // pasteFromBuffer() is given the same object.
  report::ReportState state;
  report::ValuesDatabase values;
  report::RecordingReportUi ui;
};

// ---- Excel ----

struct MarkerCell {
  // All counted from 0, so sheet 0, row 3, column 0 is cell A4 of the first sheet.
  int sheet, row, column;
  const char* templ;   // what the template holds
  const char* filled;  // what the report holds ("" for an empty cell)
};

// Cells of the LibreOffice fixture (text, numbers, a formula, a merged title, three sheets)
// given markers.
const MarkerCell kMarkerCells[] = {
    {0, 0, 3, "&NAME/& смена", "Иванов смена"},
    {0, 1, 3, "&A/&&&", "&A/&&&"},  // "&&" is text: the leftover pass leaves it
    {0, 2, 3, "&VALUE/&", "12,5"},
    {0, 3, 1, "&EMPTY/&", ""},  // emptied
    {0, 3, 0, "x &LEFT/& y &Z/&", "x - y -"},
    {1, 0, 2, "&M/& и &M/&", "m и m"},
};

// The parameter is the workbook's extension without the dot. It picks the fixture, names the
// template and is the extension expected of the report.
class ExcelReportTest : public OfficeReportTest, public ::testing::WithParamInterface<const char*> {
 protected:
  void SetUp() override {
    OfficeReportTest::SetUp();
    settings.reportType = report::kExcelReport;
  }
  // Opens the fixture in the format under test, writes the marker texts into it and saves the
  // result in the scratch folder, so the fixture itself is not changed. The bare file name is
  // returned on purpose: the report has to resolve it against cwd.
  QString makeTemplate() {
    const QString name = QStringLiteral("шаблон.") + QString::fromLatin1(GetParam());
    auto book = office::Workbook::open(QStringLiteral(STENDOR_OFFICE_FIXTURES "/report.") +
                                       QString::fromLatin1(GetParam()));
    EXPECT_TRUE(book);
    for (const MarkerCell& c : kMarkerCells)
      EXPECT_TRUE(book->setCellText(c.sheet, c.row, c.column, QString::fromUtf8(c.templ)));
    EXPECT_TRUE(book->save(path(name)));
    return name;
  }
  // sheet name → "row,column" → text, as the independent reader sees the file.
  QJsonObject cellsOf(const QString& file) {
    // The reader's answer has the form {"sheets": [{"name": ..., "cells": [[row, column, text],
    // ...]}]}. It is turned into nested objects for direct lookup: the entry [0, 3, "Иванов
    // смена"] of the sheet First becomes out["First"]["0,3"].
    QJsonObject seen;
    QString why;
    const auto read = office::testing::readIndependently(file, &seen, &why);
    // Only a file the reader refuses counts as a failure here. Any other outcome without data
    // gives an empty object, which the caller has to test for.
    if (read == office::testing::ReadBack::Refused) ADD_FAILURE() << why.toStdString();
    QJsonObject out;
    for (const QJsonValue& sheet : seen[QStringLiteral("sheets")].toArray()) {
      QJsonObject cells;
      for (const QJsonValue& c : sheet[QStringLiteral("cells")].toArray())
        cells[QStringLiteral("%1,%2").arg(c[0].toInt()).arg(c[1].toInt())] = c[2];
      out[sheet[QStringLiteral("name")].toString()] = cells;
    }
    return out;
  }
};

// One template goes through generation twice, first with the leftover pass and then without it.
// The first result is read by the kit and by a second reader, so an error the kit makes alike in
// writing and reading does not pass unseen.
TEST_P(ExcelReportTest, TextCellsGetTheirValuesAndEverythingElseStays) {
  settings.templateName = makeTemplate();
  settings.replaceLeftovers = true;
  // Asks for the finished report to be opened; the recording UI only notes the path, which is
  // checked below.
  settings.show = true;
  // No extension is given, so the written name must take the template's: "отчёт" becomes
  // "отчёт.xls" or "отчёт.xlsx".
  state.reportPath = path(QStringLiteral("отчёт"));
  set("NAME", QStringLiteral("Иванов"));
  set("VALUE", QStringLiteral("12,5"));
  set("EMPTY", QString());
  set("M", QStringLiteral("m"));
  const QString extension = QString::fromLatin1(GetParam());
  const QString written = generate();
  ASSERT_EQ(written, path(QStringLiteral("отчёт.") + extension));
  EXPECT_EQ(state.lastWorkbookReport, written);
  EXPECT_EQ(ui.opened, QStringList{written});

  auto book = office::Workbook::open(written);
  ASSERT_TRUE(book);
  for (const MarkerCell& c : kMarkerCells)
    EXPECT_EQ(book->cellText(c.sheet, c.row, c.column), QString::fromUtf8(c.filled)) << c.templ;
  // The text comparison above cannot tell a cell holding an empty string from a cell without
  // content, so the type is checked as well.
  EXPECT_EQ(book->cellType(0, 3, 1), office::CellType::Empty);

  const QJsonObject seen = cellsOf(written);
  // What follows needs the second reader; the checks made so far do not depend on it.
  REQUIRE_LIVE(!seen.isEmpty(), "an independent reader (scripts/install-deps installs it)");
  // QJsonObject gives its keys sorted, so this proves that the three sheets are there under their
  // names, not the order they have in the workbook.
  EXPECT_EQ(seen.keys(), (QStringList{QStringLiteral("First"), QStringLiteral("Second"),
                                      QStringLiteral("Third")}));
  const QJsonObject first = seen[QStringLiteral("First")].toObject();
  EXPECT_EQ(first[QStringLiteral("0,3")].toString(), QStringLiteral("Иванов смена"));
  EXPECT_EQ(first[QStringLiteral("1,3")].toString(), QStringLiteral("&A/&&&"));
  EXPECT_FALSE(first.contains(QStringLiteral("3,1")));  // empty
  EXPECT_EQ(first[QStringLiteral("0,0")].toString(), QStringLiteral("Title"));
  // toString() yields an empty string for a JSON number, so the number 42 has to arrive from the
  // reader as text.
  EXPECT_EQ(first[QStringLiteral("1,1")].toString(), QStringLiteral("42"));
  EXPECT_EQ(first[QStringLiteral("2,2")].toString(), QStringLiteral("Привет мир"));
  // Only the presence of the formula cell is checked, not its result.
  EXPECT_TRUE(first.contains(QStringLiteral("2,1")));  // the formula
  EXPECT_EQ(seen[QStringLiteral("Second")][QStringLiteral("0,2")].toString(),
            QStringLiteral("m и m"));

  // Without the leftover pass the markers without values stay.
  settings.replaceLeftovers = false;
  // A second name keeps this run apart from the first report. The values set above still apply,
  // but neither LEFT nor Z has one, so both markers of A4 must come through unchanged.
  state.reportPath = path(QStringLiteral("второй"));
  ASSERT_FALSE(generate().isEmpty());
  EXPECT_EQ(cellsOf(path(QStringLiteral("второй.") +
                         extension))[QStringLiteral("First")][QStringLiteral("3,0")]
                .toString(),
            QStringLiteral("x &LEFT/& y &Z/&"));
}

// A write lock held elsewhere on either file stops the report: no name is returned, the old report
// keeps its bytes and no message appears. The report's name already has its extension here, so the
// path can be compared as it stands.
TEST_P(ExcelReportTest, ALockedTemplateOrReportMakesNoReport) {
  settings.templateName = makeTemplate();
  const QString report = path(QStringLiteral("отчёт.") + QString::fromLatin1(GetParam()));
  write(QStringLiteral("отчёт.") + QString::fromLatin1(GetParam()), "старый");
  state.reportPath = report;
  for (const QString& held : {path(settings.templateName), report}) {
    // holdLock() takes a lock that belongs to its own open of the file, so it conflicts with other
    // opens even inside this process. An ordinary fcntl lock belongs to the process and would not
    // hinder the report code at all.
    const int fd = testsupport::holdLock(held, F_WRLCK);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(generate(), QString());
    ::close(fd);
    EXPECT_EQ(read(QStringLiteral("отчёт.") + QString::fromLatin1(GetParam())), "старый");
  }
  EXPECT_TRUE(platform::recordedMessageBoxes().empty());
  // The same settings succeed once both descriptors are closed, so a refused attempt leaves
  // nothing behind that blocks the next one.
  EXPECT_EQ(generate(), report);  // free again
}

// Three templates that cannot be loaded, each failing in its own way, must each leave the old
// report as it was and add one journal line.
TEST_P(ExcelReportTest, ATemplateThatDoesNotLoadKeepsTheReportAndIsJournalled) {
  const QString extension = QString::fromLatin1(GetParam());
  const QString report = path(QStringLiteral("отчёт.") + extension);
  write(QStringLiteral("отчёт.") + extension, "старый");
  write(QStringLiteral("damaged.") + extension, "no workbook");
  // Opening a FIFO for reading waits until someone writes, and /dev/zero never ends. A loader that
  // simply opened and read its template would hang on either one instead of failing.
  ASSERT_EQ(
      ::mkfifo(QFile::encodeName(path(QStringLiteral("fifo.") + extension)).constData(), 0600), 0);
  QStringList lines;
  const report::ReportJournal journal = [&lines](const QString& text) { lines << text; };
  for (const QString& templ : {QStringLiteral("damaged.") + extension,
                               QStringLiteral("fifo.") + extension, QStringLiteral("/dev/zero")}) {
    settings.templateName = templ;
    // Set again in each round because generateReport() works on the shared state.
    state.reportPath = report;
    EXPECT_EQ(report::generateReport(settings, state, values, cwd, ui, &scripts, journal),
              QString())
        << templ.toStdString();
    EXPECT_EQ(read(QStringLiteral("отчёт.") + extension), "старый");
  }
  ASSERT_EQ(lines.size(), 3);
  for (const QString& line : lines)
    EXPECT_TRUE(line.contains(QStringLiteral("не загружен"))) << line.toStdString();
}

// The report is first made without a value for LEFT, so its marker is still in A4 when the paste
// looks for it.
TEST_P(ExcelReportTest, PasteFromBufferSpreadsTheClipboardFromTheMarkerThroughTheHolder) {
  settings.templateName = makeTemplate();
  state.reportPath = path(QStringLiteral("отчёт"));
  const QString written = generate();
  ASSERT_FALSE(written.isEmpty());
  // Tabs part the columns and line ends the rows: 1 and 2 go to A4 and B4, 3 and 4 to A5 and B5.
  QGuiApplication::clipboard()->setText(QStringLiteral("1\t2\n3\t4\n"));
  report::pasteFromBuffer(QStringLiteral("LEFT"), settings, state, ui, &scripts);
  // The streamed text is evaluated only when the check fails, so back() is not called on an empty
  // list.
  EXPECT_TRUE(platform::recordedMessageBoxes().empty())
      << platform::recordedMessageBoxes().back().text.toStdString();
  // Opened again from disk, so the paste must have been saved into the file and not merely made in
  // memory.
  auto book = office::Workbook::open(written);
  ASSERT_TRUE(book);
  // Found in A4: emptied, then the rows and columns from there.
  EXPECT_EQ(book->cellText(0, 3, 0), QStringLiteral("1"));
  // B4 held the marker &EMPTY/& in the template; the pasted column replaces whatever the cell had.
  EXPECT_EQ(book->cellText(0, 3, 1), QStringLiteral("2"));
  EXPECT_EQ(book->cellText(0, 4, 0), QStringLiteral("3"));
  EXPECT_EQ(book->cellText(0, 4, 1), QStringLiteral("4"));
  EXPECT_EQ(book->cellText(0, 0, 0), QStringLiteral("Title"));
}

INSTANTIATE_TEST_SUITE_P(Workbooks, ExcelReportTest, ::testing::Values("xls", "xlsx"));

// ---- Word ----

class WordReportTest : public OfficeReportTest {
 protected:
  // Without LibreOffice the skip is raised here, before the template is copied, and the test's
  // body is then not run. VOLTAGE deliberately gets no value, so the tests can see what becomes of
  // its marker.
  void SetUp() override {
    OfficeReportTest::SetUp();
    const QString why = office::testing::whyNoLibreOffice();
    if (!why.isEmpty()) GTEST_SKIP() << why.toStdString();
    ASSERT_TRUE(QFile::copy(QStringLiteral(STENDOR_OFFICE_FIXTURES "/word-template.docx"),
                            path(QStringLiteral("шаблон.docx"))));
    settings.reportType = report::kWordReport;
    settings.templateName = QStringLiteral("шаблон.docx");
    // The marker of this name takes the clipboard's text while the report is being made; the other
    // markers take theirs from the values.
    settings.clipboardVariable = QStringLiteral("BUFFER");
    set("NAME", QStringLiteral("Иванов"));
    set("PLANT", QStringLiteral("№ 3"));
    set("CURRENT", QStringLiteral("12,5"));
    set("VALUE", QStringLiteral("230"));
  }
  // Turns every recorded message into a failure that shows its text, which tells more than a wrong
  // document further on.
  void expectNoScriptError() {
    for (const auto& box : platform::recordedMessageBoxes())
      ADD_FAILURE() << box.text.toStdString();
  }
};

TEST_F(WordReportTest, ADocxReportHoldsTheValuesAndTheClipboardAndTakesAPasteLater) {
  QGuiApplication::clipboard()->setText(QStringLiteral("буфер 1"));
  state.reportPath = path(QStringLiteral("отчёт"));
  const QString written = generate();
  expectNoScriptError();
  ASSERT_EQ(written, path(QStringLiteral("отчёт.docx")));
  // Nothing is left beside the template: the rich text copy is gone with its folder.
  EXPECT_EQ(QDir(cwd).entryList(QDir::Files),
            (QStringList{QStringLiteral("отчёт.docx"), QStringLiteral("шаблон.docx")}));

  // Changed only after the report is written, so the two texts tell apart what generation and what
  // the later paste put in.
  QGuiApplication::clipboard()->setText(QStringLiteral("буфер 2"));
  report::pasteFromBuffer(QStringLiteral("LEFT"), settings, state, ui, &scripts);
  expectNoScriptError();

  // Read once, after the paste: "буфер 1" must have survived it, and "буфер 2" must stand where
  // the LEFT marker was.
  const auto seen = office::testing::readWordDocument(written);
  ASSERT_TRUE(seen);
  EXPECT_EQ(seen->body,
            (QStringList{QStringLiteral("Отчёт по Иванов за смену"),
                         QStringLiteral("Значение: 230 и && остаётся, буфер 2 не записан"),
                         QStringLiteral("буфер 1"), QStringLiteral("Конец")}));
  EXPECT_TRUE(seen->header.contains(QStringLiteral("Установка № 3")));
  // The cells come as one flat list. The last one still shows its marker, as VOLTAGE has no value
  // and the leftover pass was not asked for.
  EXPECT_EQ(seen->cells, (QStringList{QStringLiteral("Ток"), QStringLiteral("12,5"),
                                      QStringLiteral("Напряжение"), QStringLiteral("&VOLTAGE/&")}));
}

TEST_F(WordReportTest, ADocReportWithTheLeftoverPassAndAnEmptyClipboard) {
  QGuiApplication::clipboard()->setText(QString());
  settings.replaceLeftovers = true;
  // The extension given with the name decides the format, although the template is a .docx.
  state.reportPath = path(QStringLiteral("отчёт.doc"));
  ASSERT_EQ(generate(), path(QStringLiteral("отчёт.doc")));
  expectNoScriptError();
  // A .docx is a zip archive and begins with "PK", so a report merely renamed to .doc would fail
  // here.
  EXPECT_TRUE(read(QStringLiteral("отчёт.doc")).startsWith("\xD0\xCF\x11\xE0"));
  // The leftover pass takes the stretch from "&&" up to the end of the LEFT marker as one: the
  // words "&& остаётся, ", which stay when the pass is off, are replaced together with the marker
  // by a single "-".
  const auto seen = office::testing::readWordDocument(path(QStringLiteral("отчёт.doc")));
  ASSERT_TRUE(seen);
  // The clipboard marker was kept for the clipboard, which was empty.
  EXPECT_EQ(seen->body, (QStringList{QStringLiteral("Отчёт по Иванов за смену"),
                                     QStringLiteral("Значение: 230 и - не записан"), QString(),
                                     QStringLiteral("Конец")}));
  // value() gives an empty string when the list is too short, so a lost cell is a failed check and
  // not a crash.
  EXPECT_EQ(seen->cells.value(3), QStringLiteral("-"));
}

TEST_F(OfficeReportTest, WithoutLibreOfficeAWordReportSaysItCannotBeWritten) {
  const QByteArray searchPath = qgetenv("PATH");
  // Word is registered again while PATH leads nowhere, and PATH is restored at once. What counts
  // is thus the search path at registration, not the one in force when the report is made.
  qputenv("PATH", "/nonexistent");
  ASSERT_EQ(automation::classes::registerModule(QStringLiteral(STENDOR_WORD_MODULE)),
            automation::S_OK);
  qputenv("PATH", searchPath);
  write(QStringLiteral("шаблон.docx"), "PK");
  settings.reportType = report::kWordReport;
  settings.templateName = QStringLiteral("шаблон.docx");
  state.reportPath = path(QStringLiteral("отчёт"));
  EXPECT_EQ(generate(), QString());
  // Exactly one message, unlike a locked or unnamed report, which is refused without any.
  ASSERT_EQ(platform::recordedMessageBoxes().size(), 1u);
  EXPECT_EQ(platform::recordedMessageBoxes().back().text,
            QStringLiteral("Невозможно сохранить отчет в выбранном формате!"));
  EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("отчёт.docx"))));
}

TEST_F(OfficeReportTest, AWordReportNeedsADocTemplateAndAReportName) {
  // Word present (a stand-in soffice that notes every run): nothing may come to converting.
  ASSERT_TRUE(QDir(cwd).mkdir(QStringLiteral("bin")));
  // The script leaves a file "ran" beside itself, so bin/ran exists as soon as anything has
  // started it.
  write(QStringLiteral("bin/soffice"), "#!/bin/sh\ntouch \"$(dirname \"$0\")/ran\"\n");
  // A file written by QFile is not executable, and a shell script must be readable as well as
  // executable to run.
  QFile::setPermissions(path(QStringLiteral("bin/soffice")),
                        QFileDevice::ReadOwner | QFileDevice::ExeOwner);
  const QByteArray searchPath = qgetenv("PATH");
  qputenv("PATH", QFile::encodeName(path(QStringLiteral("bin"))));
  ASSERT_EQ(automation::classes::registerModule(QStringLiteral(STENDOR_WORD_MODULE)),
            automation::S_OK);
  qputenv("PATH", searchPath);
  settings.reportType = report::kWordReport;
  write(QStringLiteral("шаблон.txt"), "&NAME/&");
  write(QStringLiteral("шаблон.docx"), "PK");
  const struct {
    const char* templ;
    const char* reportPath;
  } cases[] = {
      {"шаблон.txt", "отчёт"},  // no rich text copy can be named
      {"шаблон.docx", ""},      // auto naming with no name received
  };
  for (const auto& c : cases) {
    settings.templateName = QString::fromUtf8(c.templ);
    state.reportPath = *c.reportPath ? path(QString::fromUtf8(c.reportPath)) : QString();
    EXPECT_EQ(generate(), QString()) << c.templ;
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("bin/ran")))) << c.templ;
  }
  EXPECT_EQ(state.reportPath, QString());  // Word gives no name the bare extension
  EXPECT_TRUE(platform::recordedMessageBoxes().empty());
  // Lists files only, so bin is left out: just the two templates remain, with no report or
  // half-made copy beside them.
  EXPECT_EQ(QDir(cwd).entryList(QDir::Files),
            (QStringList{QStringLiteral("шаблон.docx"), QStringLiteral("шаблон.txt")}));
}

}  // namespace
