/*
 * Produces a report file from a template and a set of values, and later shows that file or pastes
 * the clipboard into it. The report type decides each step: text and result reports are handled
 * here, while Word and Excel generation goes to other functions, and Word showing and both kinds
 * of office pasting run as scripts. ReportState links the calls: showing and pasting take the file
 * from it, not from the settings, and do nothing while its path is empty.
 */
#include "report/core/generation.h"

#include "report/core/excelreport.h"
#include "report/core/officescripts.h"
#include "report/core/reportfiles.h"
#include "report/core/reportoutput.h"
#include "report/core/reportpaths.h"
#include "report/core/scriptrunner.h"
#include "report/core/templatetext.h"
#include "report/core/wordreport.h"

namespace report {

namespace {

bool isTextType(int type) {
  return type == kTextReport || type == kResultReport;
}

// Every failure returns "" before the file is opened for the user, so a path that comes back
// always names a report that was written.
QString generateTextReport(const ReportSettings& settings, ReportState& state,
                           const ValuesDatabase& values, const QString& templ, ReportUi& ui,
                           const ReportJournal& journal) {
  const QString output = chooseOutput(settings, state, templ, ui, journal);
  if (output.isEmpty()) return {};
  // A template that cannot be read would give an empty report in place of the last good one.
  QString why;
  // Only a failed read gives no value; a template that was read but holds no text still counts and
  // goes on to be written.
  const std::optional<QString> templateText = readReportText(templ, &why);
  if (!templateText) {
    note(journal,
         QStringLiteral("Отчет %1 не записан: шаблон %2 не читается (%3)").arg(output, templ, why));
    return {};
  }
  // Values go in first. In the other order the leftover step would also take the markers that have
  // a value.
  QString text = fillMarkers(*templateText, values);
  if (settings.replaceLeftovers) text = replaceLeftoverMarkers(text);
  if (!writeReportText(output, text)) {
    note(journal, QStringLiteral("Отчет %1 не записан").arg(output));
    return {};
  }
  if (settings.show) ui.openFile(output);
  return output;
}

}  // namespace

// The template path is resolved once here, so the generators receive it ready to open. A type
// outside 0 to 3, such as 4, writes nothing and returns "" without a journal entry.
QString generateReport(const ReportSettings& settings, ReportState& state,
                       const ValuesDatabase& values, const QString& currentDir, ReportUi& ui,
                       ScriptRunner* scripts, const ReportJournal& journal) {
  const QString templ = resolveTemplatePath(settings.templateName, currentDir);
  if (isTextType(settings.reportType))
    return generateTextReport(settings, state, values, templ, ui, journal);
  if (settings.reportType == kWordReport)
    return generateWordReport(settings, state, values, templ, ui, scripts, journal);
  if (settings.reportType == kExcelReport)
    return generateExcelReport(settings, state, values, templ, ui, journal);
  return {};
}

void showReport(const ReportSettings& settings, const ReportState& state, ReportUi& ui,
                ScriptRunner* scripts, const ReportJournal& journal) {
  // What the desktop opens is what a generation may write: a name the project gave with another
  // extension (".desktop") is not opened.
  if (isTextType(settings.reportType) && !state.reportPath.isEmpty()) {
    if (reportTargetAllowed(state.reportPath, settings, journal)) ui.openFile(state.reportPath);
  } else if (settings.reportType == kWordReport && !state.reportPath.isEmpty() && scripts) {
    if (reportTargetAllowed(state.reportPath, settings, journal))
      scripts->run(showScript(state.reportPath), QStringLiteral("ShowReportWord"));
  } else if (settings.reportType == kExcelReport && !state.lastWorkbookReport.isEmpty()) {
    // generateExcelReport sets this path only after the workbook is written, so there is nothing
    // to show before the first successful one.
    ui.openFile(state.lastWorkbookReport);
  }
}

void pasteFromBuffer(const QString& name, const ReportSettings& settings, const ReportState& state,
                     ReportUi& ui, ScriptRunner* scripts, const ReportJournal& journal) {
  if (state.reportPath.isEmpty()) return;
  // Word and Excel need the script runner; without it they stop at the next check, before the
  // report path is examined or a script is built.
  const bool pastes =
      isTextType(settings.reportType) ||
      (scripts && (settings.reportType == kWordReport || settings.reportType == kExcelReport));
  // Pasting rewrites the report: the same rules as for writing it.
  if (!pastes || !reportTargetAllowed(state.reportPath, settings, journal)) return;
  if (settings.reportType == kWordReport && scripts) {
    scripts->run(wordPasteScript(state.reportPath, name, settings.show),
                 QStringLiteral("PasteFromBufferWord"));
    return;
  }
  if (settings.reportType == kExcelReport && scripts) {
    scripts->run(excelPasteScript(state.reportPath, name, settings.show),
                 QStringLiteral("PasteFromBufferExcel"));
    return;
  }
  if (!isTextType(settings.reportType)) return;
  const std::optional<QString> clipboard = ui.clipboardText();
  if (!clipboard) return;
  // A report that cannot be read is left alone rather than replaced by the clipboard alone.
  const std::optional<QString> text = readReportText(state.reportPath);
  if (!text) return;
  // Reading dropped the CR of each line end and writing puts it back, so the marker search sees
  // plain LF.
  writeReportText(state.reportPath, replaceFirstMarker(*text, name, *clipboard));
}

}  // namespace report
