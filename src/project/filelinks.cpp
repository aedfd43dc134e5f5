#include "project/filelinks.h"

#include "project/common.h"
#include "project/contacttypes.h"
#include "project/linkdragstate.h"

namespace project {

namespace {

bool validContact(int number) {
  return number >= 1 && number <= kMaxContacts;
}

const ContactSlot& slotOf(const ComponentRecord& r, int number) {
  return r.contacts[validContact(number) ? number - 1 : kMaxContacts];
}

bool isDuplicate(const CCommon& common, int pending, const platform::Guid& firstGuid,
                 const platform::Guid& secondGuid, int n, int m) {
  for (int index : common.linksFromHost(firstGuid)) {
    if (index == pending || !common.isValidIndex(index)) continue;
    const ComponentRecord& r = common.record(index);
    if (r.isLink && r.link.firstHostGuid == firstGuid && r.link.secondHostGuid == secondGuid &&
        r.link.firstContNum == n && r.link.secondContNum == m)
      return true;
  }
  return false;
}

}  // namespace

void BeginFileLink(int record, int contact) {
  CCommon& common = CCommon::instance();
  if (record == kNoRecord || !common.isValidIndex(record)) return;
  LinkDragState& drag = linkDragState();
  drag.firstContact = contact;
  // The view's drag stays inactive: a file link never follows the mouse.
  const int link = common.appendLinkRecord(common.record(record).hostView);
  drag.pendingLink = link;
  ComponentRecord& r = common.record(link);
  r.link.firstWindow = common.record(record).controlWindow();
  r.link.firstContNum = contact;
}

int FinishFileLink(int first, int second, int secondContact,
                   const std::function<void(int link)>& announce) {
  CCommon& common = CCommon::instance();
  LinkDragState& drag = linkDragState();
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

  const platform::Guid firstGuid = common.record(first).guid();
  const platform::Guid secondGuid = common.record(second).guid();
  if (isDuplicate(common, link, firstGuid, secondGuid, n, m)) {
    common.record(link).link.secondWindow = 0;
    common.record(link).link.secondContNum = -1;
    common.removeRecord(link);
    drag.pendingLink = -1;
    return -1;
  }

  common.record(link).link.secondWindow = common.record(second).controlWindow();
  common.record(link).link.secondContNum = m;
  if (announce) announce(link);

  const LinkLook look = linkLookOf(drag.firstType, drag.secondType);
  drag.firstType = 0;

  ComponentRecord& r = common.record(link);
  ComponentRecord& a = common.record(first);
  ComponentRecord& b = common.record(second);
  r.linkColor = look.colour;
  r.isVertical = look.isVertical ? 1 : 0;
  r.link.firstWindow = a.controlWindow();
  r.link.secondWindow = b.controlWindow();
  r.link.firstHostGuid = firstGuid;
  r.link.secondHostGuid = secondGuid;
  r.link.firstContNum = n;
  r.link.secondContNum = m;
  r.link.firstRecord = first;
  r.link.secondRecord = second;
  r.link.firstSide = slotOf(a, n).side;
  r.link.secondSide = slotOf(b, m).side;
  r.link.beingDrawn = 0;
  if (a.hostView != b.hostView) r.link.samePage = 0;
  if (validContact(n)) a.contacts.at(n - 1).connected = 1;
  if (validContact(m)) b.contacts.at(m - 1).connected = 1;
  common.noteLinkEnds(link);
  drag.pendingLink = -1;
  return link;
}

}  // namespace project
