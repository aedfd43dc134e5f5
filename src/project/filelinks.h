#pragma once
// Links recreated from a project file or the clipboard, in two halves: begin at the first end,
// finish at the second. No compatibility check is made; an identical link is refused.

#include <functional>

namespace project {

class Session;

// Appends the pending link record for contact `contact` of `record`; ignored for kNoRecord.
void BeginFileLink(Session& session, int record, int contact);

// Completes the pending link between `first` and `second`, contact `secondContact` at the second
// end. `announce` tells both components about the link. Returns the link's record index, or -1
// when nothing was linked (the duplicate's record is removed again).
int FinishFileLink(Session& session, int first, int second, int secondContact,
                   const std::function<void(int link)>& announce);

}  // namespace project
