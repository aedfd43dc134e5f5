#pragma once
// Word reports (type 1): the template converted to rich text by Word, filled here, and built
// into the .doc or .docx report by Word, which pastes the clipboard at the clipboard marker.

#include "report/core/generation.h"
#include "report/core/scriptrunner.h"

namespace report {

// The report written, or "" when none was. `templ` is the resolved template path.
QString generateWordReport(const ReportSettings& settings, ReportState& state,
                           const ValuesDatabase& values, const QString& templ, ReportUi& ui,
                           ScriptRunner* scripts, const ReportJournal& journal = {});

// The name of the template's rich text copy: the path with everything from its first ".docx"
// (else its first ".doc") on replaced by ".rtf"; "" when it has neither.
QString richTextCopyName(const QString& templ);

}  // namespace report
