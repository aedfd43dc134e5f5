#pragma once
// The first part of every report type's generation: which file it writes.

#include <QString>

#include "report/generation.h"

namespace report {

// The report path completed with the default extension (or asked for with the save dialog),
// dialog 107 for an existing file; the numbered name for "keep and create new". "" when nothing
// is to be written: no template, no report path, or the existing file kept.
QString chooseOutput(const ReportSettings& settings, ReportState& state, const QString& templ,
                     ReportUi& ui);

// Whether an Office application's class is registered: what the report asks before a Word or
// Excel report, answering "Невозможно сохранить отчет в выбранном формате!" when it is not.
bool officeClassAvailable(const char* progId);

}  // namespace report
