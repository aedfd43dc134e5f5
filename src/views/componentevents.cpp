/*
 * Carries out the numbered events that hosted component controls raise at their page view.
 * handleComponentEvent switches on the event number and acts on the shared record table, page
 * table, selection and project state; events for the measuring units go on to handleUnitEvent,
 * which keeps their lists and passes changed parameters to running units. Windows named in
 * arguments are turned into records first, and answers travel back through by-reference arguments.
 * Events with too few arguments are mostly dropped without a reply.
 */
#include "views/componentevents.h"

#include <QStringList>
#include <memory>

#include "automation/dispatchcall.h"
#include "platform/messages.h"
#include "platform/messagetarget.h"
#include "platform/usermessages.h"
#include "platform/widgets/windowops.h"
#include "project/common.h"
#include "project/contacttypes.h"
#include "project/linkdragstate.h"
#include "project/pagerecord.h"
#include "project/projectstate.h"
#include "views/basic.h"
#include "views/childframe.h"
#include "views/contacts.h"
#include "views/hostservices.h"
#include "views/linkprotocol.h"
#include "views/linkrules.h"
#include "views/stendor2view.h"
#include "views/stendor2viewoperate.h"
#include "views/unitlists.h"
#include "views/watchhook.h"

namespace views {

using namespace automation;
using project::CCommon;
using project::ComponentRecord;

namespace {


// The record of a live component window named by an event; -1 otherwise.
int liveRecordOf(const Variant& window) {
  // Zero, a window already destroyed, one that no record owns and a record without a control all
  // give -1, so callers need only test for a negative result.
  const auto h = static_cast<platform::HWND>(window.toInt());
  if (h == 0 || !platform::isWindow(h)) return -1;
  const int r = CCommon::instance().findRecordByWindow(h);
  return CCommon::instance().isValidIndex(r) && CCommon::instance().record(r).control ? r : -1;
}

// An argument passed by value has nowhere to put an answer and is left alone, so callers need not
// check it themselves.
void writeOut(Variant& arg, const Variant& value) {
  if (arg.isByRef()) arg.target() = value;
}

// Events count contacts from 1 and the slots from 0, so contact 1 is slot 0; a missing contact
// argument reads as 0 and is refused here. The kind is the event number and picks which value of
// the slot changes, the others keeping what they had.
void setContactValue(int record, int contact, int kind, const Variant& a, const Variant& b) {
  CCommon& common = CCommon::instance();
  if (!common.isValidIndex(record) || contact < 1 || contact > project::kMaxContacts) return;
  project::ContactSlot& s = common.record(record).contacts.at(contact - 1);
  switch (kind) {
    case 161:
      s.valueFloat = static_cast<float>(a.toDouble());
      break;
    case 162:
      s.valueInt = a.toInt();
      break;
    case 163:
      s.valueText = a.toText();
      break;
    case 164:
      s.valueInt = b.toInt(), s.valueFloat = static_cast<float>(a.toInt());
      break;
    default:
      break;
  }
  watchRefresh(record);
}

// Passes a changed unit parameter on to its unit while the project runs.
void forwardUnitParameter(int unit, int member, int index, int parameter, const Variant& value) {
  // When the project is not running the change stays in the list alone, which the caller has
  // already updated.
  if (!project::projectState().running || !hostServices()) return;
  IDispatch* u = hostServices()->unit(unit);
  if (!u) return;
  const bool real = member == 8;
  // The order of the two calls matters: the first passes the entry's index under parameter -2, and
  // the second passes the parameter and its value without any index, so the unit can tell the
  // entry only from the call before. Member 8 takes its second argument as a real, the others as
  // given.
  invokeMethod(u, member, {Variant::i4(-2), real ? Variant::r8(index) : Variant::i4(index)});
  invokeMethod(u, member, {Variant::i4(parameter), real ? Variant::r8(value.toDouble()) : value});
}

// Gives null for a negative index or one past the end. The pointer leads into the vector's
// storage, so it must not be kept across a push_back.
template <class List>
auto* entryAt(List& list, int index) {
  return index >= 0 && index < static_cast<int>(list.size()) ? &list[static_cast<size_t>(index)]
                                                             : nullptr;
}

// The buffers components ask the design view for (events 140, 148, 158); they live as long as the
// program, as the view that owned them in the original would until it closes.
std::vector<std::unique_ptr<std::uint8_t[]>>& sharedBuffers() {
  // A buffer's position here is the index handed to the component, so entries must not be removed
  // or reordered.
  static std::vector<std::unique_ptr<std::uint8_t[]>> buffers;
  return buffers;
}

// Events 165, 168, 173 and 179 append an entry; the remaining ones change a field of an existing
// entry, found by its position in the list. Removing or reordering entries would therefore make
// later events hit the wrong one.
void handleUnitEvent(DISPID dispid, std::span<Variant> a) {
  UnitLists& lists = unitLists();
  auto i4 = [&](size_t k) { return k < a.size() ? a[k].toInt() : 0; };
  switch (dispid) {
    case 165: {
      UnitEntry e;
      // The two arguments are stored in reverse: the second goes to the lower field, the first to
      // the higher one. Events 168 and 173 do the same.
      e.i[2] = i4(1), e.i[3] = i4(0);
      lists.list3.push_back(e);
      return;
    }
    case 168:
    case 173: {
      UnitEntry e;
      e.i[4] = i4(1), e.i[5] = i4(0);
      (dispid == 168 ? lists.list1 : lists.list2).push_back(e);
      return;
    }
    case 179: {
      SyncEntry e;
      e.p = i4(0), e.q = i4(1);
      lists.sync.push_back(e);
      return;
    }
    default:
      break;
  }
  // For the change events the second argument is the entry's position and the third the new value.
  const int index = i4(1);
  if (dispid == 166 || dispid == 167) {
    UnitEntry* e = entryAt(lists.list3, index);
    if (!e) return;
    // Here the field and the unit's parameter share one number: 1 for event 166, 0 for 167.
    const int field = dispid == 166 ? 1 : 0;
    e->i[field] = i4(2);
    forwardUnitParameter(kAcVoltmeterUnit, 7, index, field, Variant::i4(i4(2)));
  } else if (dispid >= 169 && dispid <= 172) {
    UnitEntry* e = entryAt(lists.list1, index);
    if (!e) return;
    // Both tables are indexed by the distance from event 169, and a field's number need not match
    // the unit's parameter number. Event 172 has distance 3, so it sets field 1 and sends
    // parameter 7.
    static const int fields[] = {3, 0, 2, 1}, parameters[] = {1, 0, 2, 7};
    e->i[fields[dispid - 169]] = i4(2);
    forwardUnitParameter(kVibrometerUnit, 8, index, parameters[dispid - 169], Variant::i4(i4(2)));
  } else if (dispid >= 174 && dispid <= 177) {
    UnitEntry* e = entryAt(lists.list2, index);
    if (!e) return;
    // Indexed by the distance from event 174; here field and parameter numbers agree, so event 174
    // sets field 1 and sends parameter 1.
    static const int fields[] = {1, 0, 2, 3}, parameters[] = {1, 0, 2, 3};
    e->i[fields[dispid - 174]] = i4(2);
    forwardUnitParameter(kDcVoltmeterUnit, 7, index, parameters[dispid - 174], Variant::i4(i4(2)));
  } else if (dispid >= 180 && dispid <= 182) {
    SyncEntry* e = entryAt(lists.sync, index);
    if (!e) return;
    // Null unless the project runs and the unit is available; the entry is updated either way.
    IDispatch* unit = hostServices() && project::projectState().running
                          ? hostServices()->unit(kSyncUnit)
                          : nullptr;
    // The first text is only stored here. It reaches the unit with the next event 181 or 182 for
    // this entry, so event 180 has to come before them.
    if (dispid == 180) e->text1 = a.size() > 2 ? a[2].toText() : QString();
    if (dispid == 181) {
      e->text2 = a.size() > 2 ? a[2].toText() : QString();
      if (unit) {
        invokeMethod(unit, 6, {Variant::i4(0), Variant::text(e->text1)});
        invokeMethod(unit, 6, {Variant::i4(1), Variant::text(e->text2)});
      }
    }
    if (dispid == 182) {
      e->integer = i4(2);
      // The first text is sent again ahead of the integer, because neither call carries the
      // entry's position.
      if (unit) {
        invokeMethod(unit, 6, {Variant::i4(0), Variant::text(e->text1)});
        invokeMethod(unit, 7, {Variant::i4(2), Variant::i4(e->integer)});
      }
    }
  }
}

// Turns one request with three semicolon-separated lists into one record per item. With "a;b", "x"
// and "p;q" the longest list has two items, which gives (a, x, p) and (b, x, q).
void splitOpcRequest(std::span<Variant> a) {
  if (a.size() < 5) return;
  auto split = [](const QString& text) {
    // Empty parts are dropped, so "a;;b" counts as two items and ";" as none.
    QStringList items = text.split(u';', Qt::SkipEmptyParts);
    return items;
  };
  const QStringList lists[3] = {split(a[2].toText()), split(a[3].toText()), split(a[4].toText())};
  // One empty list cancels the whole request; the item lookup below relies on each list having a
  // first element.
  if (lists[0].isEmpty() || lists[1].isEmpty() || lists[2].isEmpty()) return;
  qsizetype n = 0;
  for (const auto& l : lists) n = std::max(n, l.size());
  // A list shorter than the longest gives its first item every time: two items against three use
  // the first one three times, not the second.
  auto item = [&](const QStringList& l, qsizetype i) { return l.size() == n ? l[i] : l.front(); };
  for (qsizetype i = 0; i < n; ++i)
    recordedOpcRequests().push_back({a[0].value(), static_cast<std::uint8_t>(a[1].toInt()),
                                     item(lists[0], i), item(lists[1], i), item(lists[2], i)});
}

}  // namespace

std::vector<OpcRequest>& recordedOpcRequests() {
  static std::vector<OpcRequest> requests;
  return requests;
}

// `record` is the component that raised the event, but only events 161 to 164 use it; those aimed
// at another component name its window in the first argument. `a` is the caller's argument list,
// so by-reference entries written here are the reply.
void handleComponentEvent(CBasic& view, int record, DISPID dispid, std::span<Variant> a) {
  CCommon& common = CCommon::instance();
  project::ProjectState& state = project::projectState();
  const bool design = !view.isOperatorView();
  CChildFrame* frame = view.frame();
  // A missing argument reads as 0, so cases where 0 would do harm check the argument count first.
  auto i4 = [&](size_t k) { return k < a.size() ? a[k].toInt() : 0; };
  auto modified = [&] { state.modified = true; };

  switch (dispid) {
    case 103:
      if (!design && !a.empty()) writeOut(a[0], Variant::i4(1));
      return;
    case 107: {
      if (!design || a.size() < 7) return;
      LinkEnd end;
      end.x = static_cast<float>(a[0].toDouble()), end.y = static_cast<float>(a[1].toDouble());
      end.window = static_cast<platform::HWND>(i4(2)),
      end.component = static_cast<platform::HWND>(i4(3));
      end.record = i4(4), end.type = i4(5), end.side = i4(6);
      BeginLink(end, &view);
      return;
    }
    case 108: {
      const int r = a.empty() ? -1 : liveRecordOf(a[0]);
      if (r < 0 || design || a.size() < 5) return;
      ComponentRecord& rec = common.record(r);
      // The event gives left, top, width and height, while the record keeps edges: 10, 20, 100, 50
      // becomes 10, 20, 110, 70.
      rec.rect = {i4(1), i4(2), i4(1) + i4(3), i4(2) + i4(4)};
      rec.savedRect = rec.rect;
      const QPoint s = view.scrollPosition();
      // The record holds page coordinates and the window those of the scrolled view: left 300 with
      // the page scrolled by 120 puts the window at 180.
      platform::moveWindow(rec.controlWindow(), rec.rect.left - s.x(), rec.rect.top - s.y(), i4(3),
                           i4(4));
      view.refreshRecord(r);
      // The selection list and the record's `selected` flag must agree, so the old selection is
      // cleared before this record is entered in both.
      common.clearSelection();
      common.selection().push_back(r);
      rec.selected = 1;
      view.update();
      return;
    }
    case 109: {
      if (a.size() < 3) return;
      const int r = liveRecordOf(a[0]);
      if (r < 0) return;
      Variant me;
      // If the object cannot be read, the caller's second argument keeps its value, while the text
      // below is written in either case.
      if (succeeded(getProperty(common.record(r).dispatch(), 233, VT_DISPATCH, me)))
        writeOut(a[1], me);
      writeOut(a[2], Variant::text(getTextProperty(common.record(r).dispatch(), 210)));
      return;
    }
    case 111:
      if (design && !a.empty())
        writeOut(
            a[0],
            Variant::i4(project::linkDragState().active ? project::linkDragState().firstType : 0));
      return;
    case 114:
    case 115:
    case 116: {
      if (!frame || a.empty()) return;
      CBasic* views[2] = {frame->design(), frame->operate()};
      for (CBasic* v : views) {
        // The grid switch depends on the sender: from the design view it reaches both views, from
        // the operator view only the operator view. Both colours go to both views whatever the
        // sender.
        if (dispid == 114 && (v == &view || v == frame->operate()))
          v->setGridVisible(a[0].toBool());
        if (dispid == 115) v->setGridColour(static_cast<std::uint32_t>(i4(0)));
        if (dispid == 116) v->setBackgroundColour(static_cast<std::uint32_t>(i4(0)));
      }
      modified();
      if (dispid == 116) {
        // Components hosted by either view of this page get the new colour, other pages'
        // components do not. The message is posted, so this event returns without waiting for them
        // to repaint.
        for (int i = 0; i < common.recordCount(); ++i) {
          const ComponentRecord& r = common.record(i);
          if (r.hasLiveControl() &&
              (r.hostView == frame->design() || r.hostView == frame->operate()))
            platform::postMessage(r.controlWindow(), platform::kMsgFillColour,
                                  static_cast<platform::WPARAM>(i4(0)), 0);
        }
      }
      return;
    }
    case 117: {
      const int page = project::pageIndexOfFrame(frame);
      if (page < 0 || a.empty()) return;
      // The name goes into the page table before the message is posted, since retitleFromPageTable
      // takes the title from there.
      project::pageTable()[static_cast<size_t>(page)].name = a[0].toText();
      modified();
      platform::postMessage(frame->design()->handle(), platform::kMsgRetitlePage, 0, 0);
      return;
    }
    case 118:
      if (!a.empty()) RefreshChannels(static_cast<platform::HWND>(i4(0)));
      return;
    case 119:
      if (a.size() >= 2) registerChannelConsumer(i4(0), static_cast<platform::HWND>(i4(1)));
      return;
    case 120:
      if (!a.empty()) writeOut(a[0], Variant::i4(dataServerInt(51)));
      return;
    case 121:
      if (a.size() >= 2) writeOut(a[1], Variant::r4(dataServerReal(32, {Variant::i4(i4(0))})));
      return;
    case 122: {
      if (a.size() < 5) return;
      // The limit is the same figure that event 121 reports for this first argument. A value equal
      // to it is passed on; a larger one is dropped without a reply.
      const float limit = dataServerReal(32, {Variant::i4(i4(0))});
      if (a[2].toDouble() <= limit && hostServices() && hostServices()->dataServer()) {
        std::vector<Variant> args{Variant::i4(i4(0)), Variant::i4(i4(1)),
                                  Variant::r8(a[2].toDouble()), Variant::i4(i4(3)), a[4]};
        invokeMethod(hostServices()->dataServer(), 33, args);
      }
      return;
    }
    case 123:
      if (!a.empty()) dataServerInt(27, {Variant::i4(i4(0))});
      return;
    case 125:
    case 126:
    case 127:
    case 128: {
      if (a.size() < 3) return;
      const int r = liveRecordOf(a[0]);
      if (r < 0) return;
      // The event number selects the type the property is written as: 127 is distance 2 from 125,
      // so VT_R4. The second argument is the property's dispatch id.
      static const VARTYPE types[] = {VT_BOOL, VT_I4, VT_R4, VT_BSTR};
      putProperty(common.record(r).dispatch(), i4(1), types[dispid - 125], a[2]);
      return;
    }
    case 130:
      splitOpcRequest(a);
      return;
    case 139: {
      // Two passes on purpose: every queue number is read before the first component gets the
      // broadcast, so nothing a component does in response runs with numbers only partly
      // refreshed.
      for (int i = 0; i < common.recordCount(); ++i) {
        ComponentRecord& r = common.record(i);
        if (!r.hasLiveControl() || r.isLink) continue;
        r.runQueue = getIntProperty(r.dispatch(), 232, r.runQueue);
      }
      for (int i = 0; i < common.recordCount(); ++i)
        if (common.record(i).hasLiveControl())
          platform::sendMessage(common.record(i).controlWindow(), platform::kMsgBroadcast,
                                static_cast<platform::WPARAM>(i4(1)), 0);
      return;
    }
    case 140:
    case 148:
    case 158: {
      if (!design || a.size() < 5) return;
      // Event 140 gets a fixed size; the other two ask for a number of 8-byte items, so 100 gives
      // 800 bytes. A negative count is taken as 0, and at least one byte is allocated so that each
      // request has its own buffer and index.
      const size_t bytes = dispid == 140 ? 2000000 : static_cast<size_t>(std::max(0, i4(2))) * 8;
      sharedBuffers().push_back(std::make_unique<std::uint8_t[]>(std::max<size_t>(bytes, 1)));
      writeOut(a[3], Variant::i4(static_cast<std::int32_t>(sharedBuffers().size() - 1)));
      // An address does not fit the 32-bit parameter in a 64-bit process; components use the index.
      writeOut(a[4], Variant::i4(0));
      return;
    }
    case 141:
    case 142:
    case 143:
    case 144: {
      if (a.size() < 3) return;
      const int r = liveRecordOf(a[0]);
      if (r < 0) return;
      // The reading counterpart of events 125 to 128, with the same order of types. If the
      // property cannot be read, the caller's third argument stays as it was.
      static const VARTYPE types[] = {VT_BOOL, VT_I4, VT_R4, VT_BSTR};
      Variant v;
      if (succeeded(getProperty(common.record(r).dispatch(), i4(1), types[dispid - 141], v)))
        writeOut(a[2], v);
      return;
    }
    case 145:
      if (!a.empty()) writeOut(a[0], Variant::text(state.projectPath));
      return;
    case 146:
      // Answers with the GUID of the last record in the table, whichever component asks; with no
      // records the argument is left untouched.
      if (design && a.size() >= 2 && common.recordCount() > 0)
        writeOut(a[1], Variant::text(common.record(common.recordCount() - 1).guid().toString()));
      return;
    case 147: {
      if (!design || a.size() < 3) return;
      const int r = liveRecordOf(a[0]);
      if (r < 0) return;
      writeOut(a[1], Variant::text(common.record(r).caption));
      writeOut(a[2], Variant::text(common.record(r).progId));
      return;
    }
    case 149: {
      if (!design || a.size() < 11) return;
      const int r = liveRecordOf(a[0]);
      if (r < 0) return;
      // The first argument names the component that gets the contact, which need not be the one
      // raising the event; the other ten fill the declaration in order.
      ContactDeclaration c;
      c.number = i4(1), c.name = a[2].toText(), c.description = a[3].toText();
      c.x = static_cast<float>(a[4].toDouble()), c.y = static_cast<float>(a[5].toDouble());
      c.side = i4(6), c.type = i4(7), c.extra = i4(8), c.flagA = a[9].toBool(),
      c.flagB = a[10].toBool();
      DeclareContact(r, c);
      return;
    }
    case 151: {
      if (a.size() < 4) return;
      const int r = liveRecordOf(a[0]);
      if (r >= 0)
        invokeMethod(common.record(r).dispatch(), 246,
                     {Variant::i4(i4(1)), Variant::r4(static_cast<float>(a[2].toDouble())),
                      Variant::text(a[3].toText())});
      return;
    }
    case 157: {
      if (a.empty()) return;
      // The loop does not stop at the first match: if two pages share the name, both are raised
      // and the later one in the table ends on top.
      for (const project::PageRecord& p : project::pageTable())
        if (p.name == a[0].toText()) platform::bringWindowToTop(p.frameWindow);
      return;
    }
    case 159:
      if (a.size() >= 2) {
        // The vertical position comes first here, whereas event 178 answers with x first.
        writeOut(a[0], Variant::i4(view.scrollPosition().y()));
        writeOut(a[1], Variant::i4(view.scrollPosition().x()));
      }
      return;
    case 161:
    case 162:
    case 163:
    case 164: {
      if (!common.isValidIndex(record) || a.size() < 3) return;
      const ComponentRecord& r = common.record(record);
      if (!r.control || r.isLink) return;
      const Variant& value = dispid == 164 ? a[2] : a[2];
      const Variant& second = dispid == 164 && a.size() > 3 ? a[3] : a[2];
      // A value set on an operator record is copied to its design twin as well; one set on a
      // design record stays there. Without a twin only the record itself changes.
      if (r.isOperatorView) {
        const int twin = common.findTwin(record);
        if (twin >= 0) setContactValue(twin, i4(1), dispid, value, second);
      }
      setContactValue(record, i4(1), dispid, value, second);
      return;
    }
    case 178:
      if (design && a.size() >= 2) {
        // The cast is valid only for the design view, so the test of `design` has to come first.
        const QPoint p = static_cast<CStendor2View&>(view).lastRightPress();
        writeOut(a[0], Variant::i4(p.x()));
        writeOut(a[1], Variant::i4(p.y()));
      }
      return;
    default:
      // Event 178 lies inside this range but has its own case above and does not get here.
      if (dispid >= 165 && dispid <= 182) handleUnitEvent(dispid, a);
      // 101, 102, 112, 150, 152 … 156 and 160 are accepted without an action here (155 and 160
      // belong to the filter and formula servers).
      return;
  }
}

}  // namespace views
