/*
 * Turns mouse actions on contacts into link records, and a selection into deletions. BeginLink
 * appends an unfinished link record and keeps its index in the session's drag state; FinishLink
 * completes that record and CancelLink removes it, so both depend on a BeginLink before them.
 * DeleteSelection does not use the drag state: it works by GUID and tells the far end of each link
 * it takes away. The contact text functions stand apart and only read a slot.
 */
#include "runtime/linkrules.h"

#include <algorithm>
#include "platform/usermessages.h"
#include "runtime/serverlists.h"

#include "platform/messages.h"
#include "project/common.h"
#include "project/contacttypes.h"
#include "project/linkdragstate.h"
#include "project/links.h"
#include "project/projectstate.h"
#include "project/session.h"
#include "runtime/linkprotocol.h"
#include "runtime/watchhook.h"

namespace runtime {

using project::CCommon;
using project::ComponentRecord;

namespace {

// Contacts are numbered from 1, so contact n is element n - 1 of a record's contacts.
bool validContact(int n) {
  return n >= 1 && n <= project::kMaxContacts;
}

// The generator each contact of the collecting generator accepts.
const char* requiredGenerator(int contact) {
  // Contacts 2 and 9 both take the sine generator. Contact 1 and numbers above 14 give null, which
  // FinishLink treats as no restriction.
  switch (contact) {
    case 2:
    case 9:
      return "QOV.GeneratorSinus.1";
    case 3:
      return "QOV.GeneratorRadioImp.1";
    case 4:
      return "QOV.GeneratorNoise.1";
    case 5:
      return "QOV.GeneratorLinCHM.1";
    case 6:
      return "QOV.GeneratorLogCHM.1";
    case 7:
      return "QOV.GeneratorImp.1";
    case 8:
      return "QOV.GeneratorFile.1";
    case 10:
      return "QOV.GeneratorAM.1";
    case 11:
      return "QOV.GeneratorCHM.1";
    case 12:
      return "QOV.GeneratorSaw.1";
    case 13:
      return "QOV.GeneratorInput.1";
    case 14:
      return "QOV.GeneratorBarker.1";
    default:
      return nullptr;
  }
}

}  // namespace

namespace {

bool isUniversal(std::int32_t type) {
  return type == project::OUT_ALL || type == project::IN_ALL;
}

QString floatText(float value) {
  return QString::asprintf("%f", static_cast<double>(value));
}

}  // namespace

bool ContactShowsArray(const project::ContactSlot& slot) {
  // The value kind counts only for universal types; a contact of another fixed type is no array
  // whatever its kind says.
  return slot.type == project::OUT_PARRAY || slot.type == project::IN_PARRAY ||
         (isUniversal(slot.type) && slot.valueKind == project::ContactValueKind::Array);
}

QString ContactValueText(const project::ContactSlot& slot, int arrayLength) {
  // Arrays are handled first: a universal contact holding one would otherwise reach the default
  // below and show "---".
  if (ContactShowsArray(slot)) {
    // The reported count carries one more than the array holds.
    const int reported = std::max(0, static_cast<int>(slot.valueFloat) - 1);
    // An `arrayLength` of 0 is a real length and is shown; only a negative one falls back to the
    // reported count. A reported 9 then gives "size = 8", and a reported 0 stays at 0 instead of
    // becoming -1.
    return QStringLiteral("size = %1").arg(arrayLength >= 0 ? arrayLength : reported);
  }
  if (isUniversal(slot.type)) {
    switch (slot.valueKind) {
      case project::ContactValueKind::Float:
        return floatText(slot.valueFloat);
      case project::ContactValueKind::Int:
        return QString::number(slot.valueInt);
      case project::ContactValueKind::Text:
        return slot.valueText;
      default:
        return QStringLiteral("---");
    }
  }
  switch (slot.type) {
    case 1:
    case 2:
      return floatText(slot.valueFloat);
    case 3:
    case 4:
      // Only exactly 1 reads as TRUE; 2 or -1 shows FALSE.
      return slot.valueInt == 1 ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    case 13:
    case 14:
      return slot.valueText;
    default:
      return QStringLiteral("---");
  }
}

void BeginLink(project::Session& session, const LinkEnd& end, project::PageView* view) {
  CCommon& common = session.common();
  // The mark is set ahead of the checks below, so a contact that starts no link is marked as well.
  if (common.isValidIndex(end.record) && validContact(end.contact))
    common.record(end.record).contacts.at(end.contact - 1).dragMark = 1;
  if (end.type == 0) return;
  const int owner = common.findRecordByWindow(end.component);
  if (!common.isValidIndex(owner)) return;
  project::LinkDragState& drag = session.linkDrag();
  drag.active = true;
  const int link = common.appendLinkRecord(view);
  drag.pendingLink = common.currentRecord();
  drag.firstType = end.type;
  project::LinkData& l = common.record(link).link;
  // FinishLink finds the first end's record through this window, so it must be one that
  // findRecordByWindow knows, or the link can't be finished.
  l.firstWindow = end.window;
  l.firstContNum = end.contact;
  l.firstRecord = end.record;
  l.firstSide = end.side;
  l.firstPoint[0] = end.x;
  l.firstPoint[1] = end.y;
  l.beingDrawn = 1;
  common.noteLayoutChange();
}

bool FinishLink(project::Session& session, const LinkEnd& end,
                const std::function<void()>& releaseCursor) {
  CCommon& common = session.common();
  project::LinkDragState& drag = session.linkDrag();
  const int link = drag.pendingLink;
  // CancelLink leaves -1 here, which means there is no link to finish.
  if (!common.isValidIndex(link) || !common.record(link).isLink) return false;
  project::LinkData& l = common.record(link).link;
  // Letting go on the contact where the link began is no link. Another contact of the same window
  // goes on to the type check.
  if (l.firstWindow == end.window && l.firstContNum == end.contact) return false;
  // Compatibility is asked in both orders and one yes is enough. A refusal leaves the drag state
  // as it was, so another contact can be tried.
  if (end.type == 0 || !(project::AreContactsCompatible(drag.firstType, end.type) ||
                         project::AreContactsCompatible(end.type, drag.firstType)))
    return false;
  const int first = common.findRecordByWindow(l.firstWindow);
  const int second = common.findRecordByWindow(end.component);
  if (!common.isValidIndex(first) || !common.isValidIndex(second)) return false;
  project::LinkCompletion c;
  c.link = link, c.first = first, c.second = second;
  c.firstContact = l.firstContNum, c.secondContact = end.contact;
  c.secondWindow = end.window, c.secondSide = end.side;
  c.firstType = drag.firstType, c.secondType = end.type;
  // The same two windows and contacts again: refused, the link stays pending.
  if (project::IsDuplicateLink(common, c, project::DuplicateRule::SameWindows)) {
    // The second end is opened again, with no window and contact -1, so the record is once more a
    // link with one end.
    drag.active = true;
    l.secondWindow = 0;
    l.secondContNum = -1;
    return false;
  }
  drag.active = false;
  drag.secondType = end.type;
  project::CompleteLink(common, drag, c, [&common](int l) { AnnounceLink(common, l); });
  ComponentRecord& r = common.record(link);
  const ComponentRecord& a = common.record(first);
  const ComponentRecord& b = common.record(second);
  r.link.secondPoint[0] = end.x;
  r.link.secondPoint[1] = end.y;
  session.state().modified = true;
  if (b.progId == u"QOV.Initialization.1")
    platform::postMessage(b.controlWindow(), platform::kMsgInitialization, 0, 0);
  // The collecting generator takes each of its inputs from one kind of generator only.
  if (b.progId == u"QOV.GeneratorAll.1" && end.contact >= 2 && end.contact <= 14) {
    // The rule is applied to the completed link, which is then taken out again. Contact 4 takes
    // only QOV.GeneratorNoise.1, so a link from QOV.GeneratorSaw.1 is removed here, yet the
    // function still returns true because the mouse is done with it.
    const char* required = requiredGenerator(end.contact);
    if (required && a.progId != QLatin1String(required)) common.removeRecord(link);
  }
  // The early returns above skip this call, so the mouse keeps hold of a link that was refused.
  if (releaseCursor) releaseCursor();
  return true;
}

void CancelLink(project::Session& session, const std::function<void()>& releaseCursor) {
  if (releaseCursor) releaseCursor();
  CCommon& common = session.common();
  project::LinkDragState& drag = session.linkDrag();
  // The `active` test protects a finished link: FinishLink clears the flag but does not itself
  // reset `pendingLink`, so without the test a later Esc could remove the completed record.
  if (drag.active && common.isValidIndex(drag.pendingLink) &&
      common.record(drag.pendingLink).isLink) {
    common.removeRecord(drag.pendingLink);
    drag.firstType = 0;
  }
  drag.pendingLink = -1;
  drag.active = false;
  if (!common.selection().empty()) common.clearSelection();
}

void DeleteSelection(CCommon& common, const std::function<void(int record)>& destroyed) {
  // The GUIDs are gathered before clearSelection empties the list of indices they come from.
  std::vector<platform::Guid> guids;
  for (int index : common.selection())
    if (common.isValidIndex(index)) guids.push_back(common.record(index).guid());
  common.clearSelection();
  // The first record with each GUID, again and again, until none is left.
  for (const platform::Guid& guid : guids) {
    // Deleted group boxes carry the null GUID, so a search for it would find them instead of
    // something selected.
    if (guid.isNull()) continue;
    // Each branch must take the GUID off the record it handled, or the search would return the
    // same record forever. The group box branch does it with setGuid, the others rely on
    // neutralise.
    for (int index = common.findRecordByGuid(guid); index >= 0;
         index = common.findRecordByGuid(guid)) {
      ComponentRecord& r = common.record(index);
      if (r.isLink) {
        // The notice goes first, because it is given only the index and needs the link's ends
        // still in the record.
        NotifyLinkRemoved(common, index);
        common.neutralise(index);
        continue;
      }
      if (r.isGroupBox()) {
        r.progId = QString::fromLatin1(project::kDeletedGroupBoxProgId);
        common.setGuid(index, platform::Guid{});
        continue;
      }
      // Read before the record is neutralised; the sweep over the links below compares against it.
      const platform::HWND window = r.controlWindow();
      UnregisterServerComponent(common, index);
      common.neutralise(index);
      // The callback receives the index of an already neutralised record, so it can't learn from
      // it what the component was.
      if (destroyed) destroyed(index);
      watchRemove(index);
      for (int i = 0; i < common.recordCount(); ++i) {
        ComponentRecord& link = common.record(i);
        // Window 0 must match nothing: an unfinished link can hold 0 as its second window and
        // would be deleted along with the component.
        if (!link.isLink || window == 0 ||
            (link.link.firstWindow != window && link.link.secondWindow != window))
          continue;
        NotifySurvivingEnd(common, i, window);
        common.neutralise(i);
      }
    }
  }
}

}  // namespace runtime
