#pragma once
// Report generation from a template, showing the report and pasting the clipboard into it, for
// every report type: text files (0) and result files (3) here, Word (1) and Excel (2) documents
// through their applications' classes and the report's scripts.

#include <QString>

#include "report/reportui.h"
#include "report/valuesdatabase.h"

namespace report {

class ScriptRunner;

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
// `currentDir`. Returns the file written, or "" when nothing was written. Word reports need the
// scripts (without them none is written).
QString generateReport(const ReportSettings& settings, ReportState& state,
                       const ValuesDatabase& values, const QString& currentDir, ReportUi& ui,
                       ScriptRunner* scripts = nullptr);

void showReport(const ReportSettings& settings, const ReportState& state, ReportUi& ui,
                ScriptRunner* scripts = nullptr);

// The clipboard's text at the first marker of `name` of the current report (for Word and Excel
// reports by their paste scripts).
void pasteFromBuffer(const QString& name, const ReportSettings& settings, const ReportState& state,
                     ReportUi& ui, ScriptRunner* scripts = nullptr);

}  // namespace report
