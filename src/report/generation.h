#pragma once
// Report generation from a template, showing the report and pasting the clipboard into it, for
// the text types (0 text file, 3 result file); the Office types answer that they cannot be
// written yet.

#include <QString>

#include "report/reportui.h"
#include "report/valuesdatabase.h"

namespace report {

inline constexpr int kTextReport = 0, kWordReport = 1, kExcelReport = 2, kResultReport = 3;

// The report's settings as its properties set them.
struct ReportSettings {
  QString templateName;
  bool show = false;
  bool replaceLeftovers = false;
  bool autoName = false;
  int reportType = kTextReport;
  QString clipboardVariable;
};

// What generations change and keep: the current report's path.
struct ReportState {
  QString reportPath;
  QString lastWorkbookReport;
};

// One generation into the file the settings and the user choose; templates are resolved against
// `currentDir`. Returns the file written, or "" when nothing was written.
QString generateReport(const ReportSettings& settings, ReportState& state,
                       const ValuesDatabase& values, const QString& currentDir, ReportUi& ui);

void showReport(const ReportSettings& settings, const ReportState& state, ReportUi& ui);

// The clipboard's text at the first marker of `name` of the current text report.
void pasteFromBuffer(const QString& name, const ReportSettings& settings, const ReportState& state,
                     ReportUi& ui);

}  // namespace report
