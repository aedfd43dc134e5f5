#pragma once
// The first part of every report type's generation: which file it writes.

#include <QString>

#include "report/core/generation.h"

namespace report {

// The report path completed with the type's extension (or asked for with the save dialog),
// dialog 107 for an existing file; the numbered name for "keep and create new". "" when nothing
// is to be written: no template, no report path, the existing file kept, or a path the rules of
// reporttarget refuse (with the message and a journal line).
QString chooseOutput(const ReportSettings& settings, ReportState& state, const QString& templ,
                     ReportUi& ui, const ReportJournal& journal);

// False, after the message "Невозможно сохранить отчет в выбранном формате!" and a journal line,
// when the rules of reporttarget refuse `path` for the report; true when it may be used.
bool reportTargetAllowed(const QString& path, const ReportSettings& settings,
                         const ReportJournal& journal);

// A journal line, when there is a journal.
void note(const ReportJournal& journal, const QString& text);

// Whether an Office application's class is registered: what the report asks before a Word or
// Excel report, answering "Невозможно сохранить отчет в выбранном формате!" when it is not.
bool officeClassAvailable(const char* progId);

}  // namespace report
