#include "report/core/excelreport.h"

#include <functional>

#include "office/workbook/workbook.h"
#include "platform/atomicfile.h"
#include "report/core/filelock.h"
#include "report/core/reportoutput.h"
#include "report/core/templatetext.h"

namespace report {

namespace {

using office::CellType;

// Every text cell of every worksheet, column by column, set to what `change` makes of its text
// (left alone when that is the same text).
void changeTextCells(office::Workbook& book, const std::function<QString(const QString&)>& change) {
  for (int sheet = 0; sheet < book.sheetCount(); ++sheet)
    for (int column = 0; column < book.usedColumns(sheet); ++column)
      for (int row = 0; row < book.usedRows(sheet); ++row) {
        const CellType type = book.cellType(sheet, row, column);
        if (type != CellType::Text8 && type != CellType::WideText) continue;
        const QString text = book.cellText(sheet, row, column);
        const QString changed = change(text);
        if (changed != text) book.setCellText(sheet, row, column, changed);
      }
}

}  // namespace

QString generateExcelReport(const ReportSettings& settings, ReportState& state,
                            const ValuesDatabase& values, const QString& templ, ReportUi& ui,
                            const ReportJournal& journal) {
  if (!officeClassAvailable("Excel.Application")) return {};
  const QString output = chooseOutput(settings, state, templ, ui, journal);
  if (output.isEmpty()) return {};
  if (lockedByAnotherProgram(templ) || lockedByAnotherProgram(state.reportPath)) return {};
  QString why;
  std::unique_ptr<office::Workbook> book = office::Workbook::open(templ, &why);
  if (!book) {
    note(journal,
         QStringLiteral("Отчет %1 не записан: шаблон %2 не загружен (%3)").arg(output, templ, why));
    return {};
  }
  changeTextCells(*book, [&values](const QString& text) { return fillMarkers(text, values); });
  // A cell with "&&" is a text of its own, not a marker.
  if (settings.replaceLeftovers)
    changeTextCells(*book, [](const QString& text) {
      return text.contains(QStringLiteral("&&")) ? text : replaceLeftoverMarkers(text);
    });
  // The report replaces an existing one whole, so the old one stays until the new one is
  // complete; never through a symbolic link at the report's name.
  const QByteArray bytes = book->saved(&why);
  platform::FileWriteFailure failure;
  if (bytes.isEmpty() ||
      !platform::writeFileAtomically(output, bytes, &failure, platform::LinkAtTarget::Refuse)) {
    note(journal, QStringLiteral("Отчет %1 не записан (%2)")
                      .arg(output, bytes.isEmpty() ? why : failure.reason));
    return {};
  }
  state.lastWorkbookReport = output;
  if (settings.show) ui.openFile(output);
  return output;
}

}  // namespace report
