#pragma once
// Who wants a component to report its values (events 161 … 164, message 0x4D9 switches it): the
// watch (the record's isDebug, kept with the file), the contact monitor of a run and the web view
// while it serves. Each wants and stops wanting on its own; the control is told only when the
// first one starts wanting or the last one stops, so ending a watch leaves the browsers their
// values and a server that stops leaves the watch on. What a listener does with a value is its
// own choice: the history and the station's publishing take only what they are set for.

#include <cstdint>

namespace project {
class CCommon;
class ComponentRecord;
}  // namespace project

namespace runtime {

enum class ReportWanter : std::uint8_t { ContactMonitor = 1, WebView = 2 };

bool reportsWanted(const project::ComponentRecord& record);

// The watch of one twin (the watch pane's add and remove).
void setWatched(project::CCommon& common, int record, bool watched);

// `who` wants the record's reports, until releaseReports.
void wantReports(project::CCommon& common, int record, ReportWanter who);
// `who` no longer wants the reports of any record.
void releaseReports(project::CCommon& common, ReportWanter who);

}  // namespace runtime
