#include "project/filelinks.h"

#include "project/common.h"
#include "project/contacttypes.h"
#include "project/linkdragstate.h"
#include "project/links.h"
#include "project/session.h"

namespace project {

namespace {

// Contact numbers count from 1, so number 1 reads contacts[0]. A number outside 1 to kMaxContacts,
// such as 0 or -1, reads the spare slot at index kMaxContacts, which spares the callers a range
// check.
const ContactSlot& slotOf(const ComponentRecord& r, int number) {
  const bool valid = number >= 1 && number <= kMaxContacts;
  return r.contacts[valid ? number - 1 : kMaxContacts];
}

}  // namespace

void BeginFileLink(Session& session, int record, int contact) {
  CCommon& common = session.common();
  if (record == kNoRecord || !common.isValidIndex(record)) return;
  LinkDragState& drag = session.linkDrag();
  drag.firstContact = contact;
  // The view's drag stays inactive: a file link never follows the mouse.
  const int link = common.appendLinkRecord(common.record(record).hostView);
  drag.pendingLink = link;
  ComponentRecord& r = common.record(link);
  r.link.firstWindow = common.record(record).controlWindow();
  r.link.firstContNum = contact;
}

int FinishFileLink(Session& session, int first, int second, int secondContact,
                   const std::function<void(int link)>& announce) {
  CCommon& common = session.common();
  LinkDragState& drag = session.linkDrag();
  if (first == kNoRecord || second == kNoRecord || !common.isValidIndex(first) ||
      !common.isValidIndex(second))
    return -1;
  const int link = drag.pendingLink;
  if (!common.isValidIndex(link) || !common.record(link).isLink) return -1;
  const int n = drag.firstContact;
  const int m = secondContact;

  common.setUniqueId(first, common.record(first).controlWindow());
  common.setUniqueId(second, common.record(second).controlWindow());
  drag.firstType = slotOf(common.record(first), n).type;
  drag.secondType = slotOf(common.record(second), m).type;

  LinkCompletion c;
  c.link = link, c.first = first, c.second = second;
  c.firstContact = n, c.secondContact = m;
  c.secondWindow = common.record(second).controlWindow();
  c.secondSide = slotOf(common.record(second), m).side;
  c.firstType = drag.firstType, c.secondType = drag.secondType;
  if (IsDuplicateLink(common, c, DuplicateRule::SameHosts)) {
    common.record(link).link.secondWindow = 0;
    common.record(link).link.secondContNum = -1;
    common.removeRecord(link);
    drag.pendingLink = -1;
    return -1;
  }
  CompleteLink(common, drag, c, announce);
  drag.firstType = 0;
  ComponentRecord& r = common.record(link);
  r.link.firstRecord = first;
  r.link.firstSide = slotOf(common.record(first), n).side;
  common.noteLayoutChange();
  return link;
}

}  // namespace project
