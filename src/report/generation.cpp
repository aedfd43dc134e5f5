#include "report/generation.h"

#include <QFileInfo>

#include "platform/messagebox.h"
#include "report/reportfiles.h"
#include "report/reportpaths.h"
#include "report/templatetext.h"

namespace report {

namespace {

bool isTextType(int type) {
  return type == kTextReport || type == kResultReport;
}

// The output file of a generation, or "" when nothing is to be written.
QString chooseOutput(const ReportSettings& settings, ReportState& state, const QString& templ,
                     ReportUi& ui) {
  const QString extension = defaultExtension(settings.reportType, templ);
  ExistingReport choice = ExistingReport::Replace;
  if (settings.autoName) {
    // No name received yet gives the bare extension: a file of the current directory.
    state.reportPath = withDefaultExtension(state.reportPath, extension);
    if (QFileInfo::exists(state.reportPath)) choice = ui.chooseForExisting(state.reportPath);
  } else {
    const QString chosen = ui.saveFileName(settings.reportType);
    state.reportPath = chosen.isEmpty() ? QString() : withDefaultExtension(chosen, extension);
  }
  if (templ.isEmpty() || state.reportPath.isEmpty() || choice == ExistingReport::Keep) return {};
  return choice == ExistingReport::KeepAndCreateNew ? numberedName(state.reportPath)
                                                    : state.reportPath;
}

}  // namespace

QString generateReport(const ReportSettings& settings, ReportState& state,
                       const ValuesDatabase& values, const QString& currentDir, ReportUi& ui) {
  if (settings.reportType == kWordReport || settings.reportType == kExcelReport) {
    // The Office documents need their applications' classes, which nothing registers here.
    platform::messageBox(QStringLiteral("Невозможно сохранить отчет в выбранном формате!"), {},
                         platform::MB_OK);
    return {};
  }
  if (!isTextType(settings.reportType)) return {};
  const QString templ = resolveTemplatePath(settings.templateName, currentDir);
  const QString output = chooseOutput(settings, state, templ, ui);
  if (output.isEmpty()) return {};
  QString text = fillMarkers(readReportText(templ).value_or(QString()), values);
  if (settings.replaceLeftovers) text = replaceLeftoverMarkers(text);
  if (!writeReportText(output, text)) return {};
  if (settings.show) ui.openFile(output);
  return output;
}

void showReport(const ReportSettings& settings, const ReportState& state, ReportUi& ui) {
  if (isTextType(settings.reportType) && !state.reportPath.isEmpty())
    ui.openFile(state.reportPath);
  else if (settings.reportType == kExcelReport && !state.lastWorkbookReport.isEmpty())
    ui.openFile(state.lastWorkbookReport);
}

void pasteFromBuffer(const QString& name, const ReportSettings& settings, const ReportState& state,
                     ReportUi& ui) {
  if (!isTextType(settings.reportType)) return;
  const std::optional<QString> clipboard = ui.clipboardText();
  if (!clipboard || state.reportPath.isEmpty()) return;
  // A report that cannot be read is left alone rather than replaced by the clipboard alone.
  const std::optional<QString> text = readReportText(state.reportPath);
  if (!text) return;
  writeReportText(state.reportPath, replaceFirstMarker(*text, name, *clipboard));
}

}  // namespace report
