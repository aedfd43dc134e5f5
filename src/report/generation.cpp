/*
 * Generates, shows and pastes into reports, choosing the route by settings.reportType in each
 * case. The caller keeps the ReportState between calls: generateReport hands it to the generator
 * for the type, and showReport and pasteFromBuffer later take their paths from it, doing nothing
 * while the path they need is empty. The settings passed to those two should therefore have the
 * type the report was generated with.
 */
#include "report/generation.h"

#include "report/excelreport.h"
#include "report/officescripts.h"
#include "report/reportfiles.h"
#include "report/reportoutput.h"
#include "report/reportpaths.h"
#include "report/scriptrunner.h"
#include "report/templatetext.h"
#include "report/wordreport.h"

namespace report {

namespace {

bool isTextType(int type) {
  return type == kTextReport || type == kResultReport;
}

QString generateTextReport(const ReportSettings& settings, ReportState& state,
                           const ValuesDatabase& values, const QString& templ, ReportUi& ui) {
  // The output is settled first, so an empty choice ends the generation before the template is
  // read or anything is written.
  const QString output = chooseOutput(settings, state, templ, ui);
  if (output.isEmpty()) return {};
  QString text = fillMarkers(readReportText(templ).value_or(QString()), values);
  // This must follow fillMarkers: run earlier, it would also replace the markers that have values.
  if (settings.replaceLeftovers) text = replaceLeftoverMarkers(text);
  if (!writeReportText(output, text)) return {};
  if (settings.show) ui.openFile(output);
  return output;
}

}  // namespace

QString generateReport(const ReportSettings& settings, ReportState& state,
                       const ValuesDatabase& values, const QString& currentDir, ReportUi& ui,
                       ScriptRunner* scripts) {
  // Resolved once here, so every generator receives the same final template path.
  const QString templ = resolveTemplatePath(settings.templateName, currentDir);
  if (isTextType(settings.reportType))
    return generateTextReport(settings, state, values, templ, ui);
  if (settings.reportType == kWordReport)
    return generateWordReport(settings, state, values, templ, ui, scripts);
  if (settings.reportType == kExcelReport)
    return generateExcelReport(settings, state, values, templ, ui);
  // An unknown type number writes nothing and gives the same empty result as a failed generation.
  return {};
}

// Text and Word reports are found through reportPath, but Excel through lastWorkbookReport, which
// generateExcelReport sets only after a successful save. Word also needs a script runner; without
// one nothing is shown.
void showReport(const ReportSettings& settings, const ReportState& state, ReportUi& ui,
                ScriptRunner* scripts) {
  if (isTextType(settings.reportType) && !state.reportPath.isEmpty())
    ui.openFile(state.reportPath);
  else if (settings.reportType == kWordReport && !state.reportPath.isEmpty() && scripts)
    scripts->run(showScript(state.reportPath), QStringLiteral("ShowReportWord"));
  else if (settings.reportType == kExcelReport && !state.lastWorkbookReport.isEmpty())
    ui.openFile(state.lastWorkbookReport);
}

void pasteFromBuffer(const QString& name, const ReportSettings& settings, const ReportState& state,
                     ReportUi& ui, ScriptRunner* scripts) {
  if (state.reportPath.isEmpty()) return;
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
  // Word and Excel reports without a script runner also arrive here and are left untouched, since
  // rewriting them as plain text would destroy the document.
  if (!isTextType(settings.reportType)) return;
  // Only an absent clipboard text stops the paste; an empty one is still passed on as the
  // replacement.
  const std::optional<QString> clipboard = ui.clipboardText();
  if (!clipboard) return;
  // A report that cannot be read is left alone rather than replaced by the clipboard alone.
  const std::optional<QString> text = readReportText(state.reportPath);
  if (!text) return;
  // The whole file is rewritten from the text just read, not patched in place.
  writeReportText(state.reportPath, replaceFirstMarker(*text, name, *clipboard));
}

}  // namespace report
