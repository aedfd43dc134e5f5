#pragma once
// Report generation from a template, showing the report and pasting the clipboard into it, for
// every report type: text files (0) and result files (3) here, Word (1) and Excel (2) documents
// through their applications' classes and the report's scripts.

#include <QString>
#include <functional>

#include "report/core/reportui.h"
#include "report/core/valuesdatabase.h"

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
  // Why the last name from the name contact was refused ("" when it was not): while it stands,
  // automatically named reports write nothing.
  QString refusal;
};

// Where a report says why it wrote nothing; the control hands it to the host's journal.
using ReportJournal = std::function<void(const QString& text)>;

// One generation into the file the settings and the user choose; templates are resolved against
// `currentDir`. Returns the file written, or "" when nothing was written (a refused report
// path, a template that cannot be read: `journal` hears why). Word reports need the scripts
// (without them none is written).
QString generateReport(const ReportSettings& settings, ReportState& state,
                       const ValuesDatabase& values, const QString& currentDir, ReportUi& ui,
                       ScriptRunner* scripts = nullptr, const ReportJournal& journal = {});

// Showing and pasting refuse a report path as a generation would.
void showReport(const ReportSettings& settings, const ReportState& state, ReportUi& ui,
                ScriptRunner* scripts = nullptr, const ReportJournal& journal = {});

// The clipboard's text at the first marker of `name` of the current report (for Word and Excel
// reports by their paste scripts).
void pasteFromBuffer(const QString& name, const ReportSettings& settings, const ReportState& state,
                     ReportUi& ui, ScriptRunner* scripts = nullptr,
                     const ReportJournal& journal = {});

}  // namespace report
