/*
 * Tracks for each component record whether its reports are wanted, and switches the control when
 * that answer changes. The setters and the release all pass through one helper, which compares the
 * answer before and after the edit.
 */
#include "runtime/reportingwanted.h"

#include "platform/messages.h"
#include "platform/usermessages.h"
#include "project/common.h"

namespace runtime {

namespace {

// Sent, not posted, so the control's state follows the record's in call order whoever changes it.
void tell(const project::ComponentRecord& r, bool on) {
  // Without a window only the record changes.
  if (const platform::HWND window = r.controlWindow())
    platform::sendMessage(window, platform::kMsgWatch, on ? 1 : 0, on ? 1 : 0);
}

template <class Change>
void change(project::CCommon& common, int record, Change&& apply) {
  if (!common.isValidIndex(record)) return;
  project::ComponentRecord& r = common.record(record);
  if (r.isLink) return;
  // With the watch on, adding the web view leaves the answer true on both sides, so nothing is
  // sent.
  const bool before = reportsWanted(r);
  apply(r);
  const bool after = reportsWanted(r);
  if (before != after) tell(r, after);
}

}  // namespace

bool reportsWanted(const project::ComponentRecord& record) {
  return record.isDebug != 0 || record.reportWanters != 0;
}

void setWatched(project::CCommon& common, int record, bool watched) {
  change(common, record, [watched](project::ComponentRecord& r) { r.isDebug = watched ? 1 : 0; });
}

// Wanting is a bit, not a count: asking twice is ended by one release.
void wantReports(project::CCommon& common, int record, ReportWanter who) {
  change(common, record,
         [who](project::ComponentRecord& r) { r.reportWanters |= static_cast<std::uint8_t>(who); });
}

void releaseReports(project::CCommon& common, ReportWanter who) {
  const auto bit = static_cast<std::uint8_t>(who);
  for (int i = 0; i < common.recordCount(); ++i)
    if (common.record(i).reportWanters & bit)
      change(common, i, [bit](project::ComponentRecord& r) {
        // With wanters 3, releasing bit 1 leaves 2. The cast is needed because ~ widens the byte
        // to int.
        r.reportWanters &= static_cast<std::uint8_t>(~bit);
      });
}

}  // namespace runtime
