// "Excel.Application" driven by the report's paste script through the script engine: the marker
// cell found and emptied, the clipboard's rows and columns spread from it, the workbook saved.

#include <gtest/gtest.h>
#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>

#include "automation/classregistry.h"
#include "office/workbook/workbook.h"
#include "script/engine.h"

namespace office {
namespace {

// Builds the script for one workbook and one marker name: BUFFER makes it search for "&BUFFER/&".
// Both texts go into a single arg call, which replaces them in one pass, so a "%2" inside the path
// would stay as it is. Save stands after End If and therefore runs whether or not the marker was
// found.
QString pasteScript(const QString& report, const QString& name) {
  return QStringLiteral(
             "Function PasteFromBufferExcel(param)\n"
             "Set Excel = CreateObject(\"Excel.Application\")\n"
             "Excel.Workbooks.Open \"%1\"\n"
             "If Excel.Cells.Find (\"&%2/&\").Activate = True Then\n"
             "Excel.ActiveCell.FormulaR1C1 = \"\"\n"
             "Excel.ActiveSheet.Paste\n"
             "Excel.Range(\"A1\").Select\n"
             "End If\n"
             "Excel.ActiveWorkbook.Save\n"
             "Excel.Workbooks.Close\n"
             "Excel.Quit\n"
             "Set Excel = Nothing\n"
             "end Function\n")
      .arg(report, name);
}

// The parameter is a fixture's file name, and its extension decides the format under test.
class ExcelPaste : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    ASSERT_EQ(automation::classes::registerModule(QStringLiteral(STENDOR_EXCEL_MODULE)),
              automation::S_OK);
  }
  // The report: the fixture with a clipboard marker in D3.
  QString report() {
    // The copy keeps the extension, "report.xlsx" giving "xlsx", and lies in the temporary folder,
    // so the script never writes to the fixture.
    const QString path =
        dir_.filePath(QStringLiteral("report.") + QString::fromLatin1(GetParam()).section('.', -1));
    auto book = Workbook::open(QStringLiteral(STENDOR_OFFICE_FIXTURES) + QLatin1Char('/') +
                               QString::fromLatin1(GetParam()));
    // Sheet, row and column count from zero, so 0, 2, 3 is D3 on the first sheet. A workbook that
    // does not open ends the && chain before it is dereferenced and is reported as a failure.
    EXPECT_TRUE(book && book->setCellText(0, 2, 3, QStringLiteral("&BUFFER/&")) &&
                book->save(path));
    return path;
  }
  QTemporaryDir dir_;
};

TEST_P(ExcelPaste, ThePasteScriptSpreadsTheClipboardFromTheMarker) {
  const QString path = report();
  // Tabs separate columns and either line ending closes a row: "1" and "два" go to D3 and E3, "3"
  // and an empty text to D4 and E4.
  QGuiApplication::clipboard()->setText(QStringLiteral("1\tдва\r\n3\t\n"));
  script::Engine engine;
  ASSERT_EQ(engine.addCode(pasteScript(path, QStringLiteral("BUFFER"))), automation::S_OK)
      << engine.error().description.toStdString();
  automation::Variant result;
  // The script's function declares one parameter that its body does not use, so an empty text is
  // passed to match.
  const automation::Variant param = automation::Variant::text(QString());
  ASSERT_EQ(engine.run(QStringLiteral("PasteFromBufferExcel"), {&param, 1}, &result),
            automation::S_OK)
      << engine.error().description.toStdString();

  // Reading the file again checks what was saved, not what the engine held in memory.
  auto book = Workbook::open(path);
  ASSERT_TRUE(book);
  const struct {
    int row, column;
    const char* text;
  } cells[] = {
      {2, 3, "1"},     {2, 4, "два"},        {3, 3, "3"},  {3, 4, ""},  // pasted
      {0, 0, "Title"}, {2, 2, "Привет мир"}, {3, 2, "-7"},              // untouched
  };
  for (const auto& c : cells)
    EXPECT_EQ(book->cellText(0, c.row, c.column), QString::fromUtf8(c.text))
        << c.row << "," << c.column;

  // Without the marker nothing is pasted, and the workbook is still saved unharmed.
  QGuiApplication::clipboard()->setText(QStringLiteral("x"));
  // The second script defines the same function name, so the engine is reset before it is added.
  engine.reset();
  ASSERT_EQ(engine.addCode(pasteScript(path, QStringLiteral("ABSENT"))), automation::S_OK);
  ASSERT_EQ(engine.run(QStringLiteral("PasteFromBufferExcel"), {&param, 1}, &result),
            automation::S_OK);
  book = Workbook::open(path);
  ASSERT_TRUE(book);
  // D3 still holds the "1" of the first paste, not the new clipboard's "x".
  EXPECT_EQ(book->cellText(0, 2, 3), QStringLiteral("1"));
  EXPECT_EQ(book->cellText(0, 0, 0), QStringLiteral("Title"));
}

INSTANTIATE_TEST_SUITE_P(Workbooks, ExcelPaste, ::testing::Values("report.xls", "report.xlsx"),
                         [](const auto& info) {
                           // Test names may hold only letters, digits and underscores, so the
                           // extension alone serves as the suffix.
                           return QString::fromLatin1(info.param).section('.', -1).toStdString();
                         });

}  // namespace
}  // namespace office
