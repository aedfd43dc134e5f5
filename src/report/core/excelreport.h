#pragma once
// Excel reports (type 2): the template's text cells filled by the workbook kit, saved as the
// .xls or .xlsx report.

#include "report/core/generation.h"

namespace report {

// The report written, or "" when none was. `templ` is the resolved template path.
QString generateExcelReport(const ReportSettings& settings, ReportState& state,
                            const ValuesDatabase& values, const QString& templ, ReportUi& ui,
                            const ReportJournal& journal = {});

}  // namespace report
