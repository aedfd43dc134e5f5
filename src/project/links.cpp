#include "project/links.h"

#include "project/common.h"
#include "project/contacttypes.h"
#include "project/linkdragstate.h"

namespace project {
namespace {

// Contact numbers start at 1 and the contacts array at 0, so contact 1 is element 0.
bool validContact(int number) {
  return number >= 1 && number <= kMaxContacts;
}

bool sameWindows(const CCommon& common, const LinkCompletion& c) {
  // The first window comes from the pending record itself, the other three values from the
  // completion, because the second end is not stored yet.
  const LinkData& l = common.record(c.link).link;
  for (int i = 0; i < common.recordCount(); ++i) {
    if (i == c.link) continue;
    const ComponentRecord& r = common.record(i);
    if (r.isLink && r.link.firstWindow == l.firstWindow && r.link.secondWindow == c.secondWindow &&
        r.link.firstContNum == c.firstContact && r.link.secondContNum == c.secondContact)
      return true;
  }
  return false;
}

bool sameHosts(const CCommon& common, const LinkCompletion& c) {
  const platform::Guid firstGuid = common.record(c.first).guid();
  const platform::Guid secondGuid = common.record(c.second).guid();
  for (int index : common.linksFromHost(firstGuid)) {
    if (index == c.link || !common.isValidIndex(index)) continue;
    const ComponentRecord& r = common.record(index);
    if (r.isLink && r.link.firstHostGuid == firstGuid && r.link.secondHostGuid == secondGuid &&
        r.link.firstContNum == c.firstContact && r.link.secondContNum == c.secondContact)
      return true;
  }
  return false;
}

}  // namespace

bool IsDuplicateLink(const CCommon& common, const LinkCompletion& c, DuplicateRule rule) {
  return rule == DuplicateRule::SameWindows ? sameWindows(common, c) : sameHosts(common, c);
}

void CompleteLink(CCommon& common, LinkDragState& drag, const LinkCompletion& c,
                  const std::function<void(int link)>& announce) {
  common.record(c.link).link.secondWindow = c.secondWindow;
  common.record(c.link).link.secondContNum = c.secondContact;
  if (announce) announce(c.link);

  const LinkLook look = linkLookOf(c.firstType, c.secondType);
  ComponentRecord& r = common.record(c.link);
  ComponentRecord& a = common.record(c.first);
  ComponentRecord& b = common.record(c.second);
  r.linkColor = look.colour;
  r.isVertical = look.isVertical ? 1 : 0;
  r.link.firstWindow = a.controlWindow();
  r.link.secondWindow = c.secondWindow;
  r.link.firstHostGuid = a.guid();
  r.link.secondHostGuid = b.guid();
  r.link.firstContNum = c.firstContact;
  r.link.secondContNum = c.secondContact;
  r.link.secondRecord = c.second;
  r.link.secondSide = c.secondSide;
  r.link.beingDrawn = 0;
  if (a.hostView != b.hostView) r.link.samePage = 0;
  if (validContact(c.firstContact)) a.contacts.at(c.firstContact - 1).connected = 1;
  if (validContact(c.secondContact)) b.contacts.at(c.secondContact - 1).connected = 1;
  common.noteLinkEnds(c.link);
  drag.pendingLink = -1;
}

}  // namespace project
