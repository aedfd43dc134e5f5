// The unit events (165 … 182): components register parameters for the measuring units and change
// them; while the project runs a change goes on to the unit at once.

#include "automation/dispatchcall.h"
#include "project/projectstate.h"
#include "project/session.h"
#include "runtime/componentevents.h"
#include "runtime/eventhandlers.h"
#include "runtime/hostservices.h"
#include "runtime/unitlists.h"

namespace runtime {

using namespace automation;

namespace {

// Passes a changed unit parameter on to its unit while the project runs.
void forwardUnitParameter(const project::ProjectState& state, int unit, int member, int index,
                          int parameter, const Variant& value) {
  // The caller has already stored the value in the list, so nothing is lost when the project is
  // not running.
  if (!state.running || !hostServices()) return;
  IDispatch* u = hostServices()->unit(unit);
  if (!u) return;
  // Member 8 takes its numbers as doubles; the other member gets the index as an integer and the
  // value unchanged.
  const bool real = member == 8;
  // The entry's index goes first, under -2, and the parameter follows in a second call that does
  // not name the entry, so the order matters.
  invokeMethod(u, member, {Variant::i4(-2), real ? Variant::r8(index) : Variant::i4(index)});
  invokeMethod(u, member, {Variant::i4(parameter), real ? Variant::r8(value.toDouble()) : value});
}

// Null for a negative index or one past the end, which the setters treat as nothing to do. The
// pointer holds only until the list next grows.
template <class List>
auto* entryAt(List& list, int index) {
  return index >= 0 && index < static_cast<int>(list.size()) ? &list[static_cast<size_t>(index)]
                                                             : nullptr;
}

// An entry is known afterwards by its position in the list, which later events pass as argument 1,
// so entries are only appended here.
void appendEntry(ComponentEvent& e) {
  UnitLists& lists = unitLists();
  switch (e.dispid) {
    case 165: {
      UnitEntry entry;
      // The arguments are stored crosswise: argument 1 in slot 2, argument 0 in slot 3. The other
      // slots keep their defaults.
      entry.i[2] = e.i4(1), entry.i[3] = e.i4(0);
      lists.list3.push_back(entry);
      return;
    }
    case 168:
    case 173: {
      UnitEntry entry;
      entry.i[4] = e.i4(1), entry.i[5] = e.i4(0);
      (e.dispid == 168 ? lists.list1 : lists.list2).push_back(entry);
      return;
    }
    case 179: {
      SyncEntry entry;
      entry.p = e.i4(0), entry.q = e.i4(1);
      lists.sync.push_back(entry);
      return;
    }
    default:
      return;
  }
}

void setAcVoltmeterParameter(ComponentEvent& e) {
  const int index = e.i4(1);
  UnitEntry* entry = entryAt(unitLists().list3, index);
  if (!entry) return;
  // Event 166 sets slot 1 and event 167 slot 0; the unit's parameter number is the same as the
  // slot.
  const int field = e.dispid == 166 ? 1 : 0;
  entry->i[field] = e.i4(2);
  forwardUnitParameter(e.session().state(), kAcVoltmeterUnit, 7, index, field,
                       Variant::i4(e.i4(2)));
}

void setVibrometerParameter(ComponentEvent& e) {
  const int index = e.i4(1);
  UnitEntry* entry = entryAt(unitLists().list1, index);
  if (!entry) return;
  // Slot and unit parameter differ here, so both tables are needed: event 169 fills slot 3 but is
  // sent as parameter 1, event 172 fills slot 1 and is sent as parameter 7.
  static const int fields[] = {3, 0, 2, 1}, parameters[] = {1, 0, 2, 7};
  entry->i[fields[e.dispid - 169]] = e.i4(2);
  forwardUnitParameter(e.session().state(), kVibrometerUnit, 8, index, parameters[e.dispid - 169],
                       Variant::i4(e.i4(2)));
}

void setDcVoltmeterParameter(ComponentEvent& e) {
  const int index = e.i4(1);
  UnitEntry* entry = entryAt(unitLists().list2, index);
  if (!entry) return;
  // Indexed by event minus 174, so the handler must stay registered for 174 to 177 only.
  static const int fields[] = {1, 0, 2, 3}, parameters[] = {1, 0, 2, 3};
  entry->i[fields[e.dispid - 174]] = e.i4(2);
  forwardUnitParameter(e.session().state(), kDcVoltmeterUnit, 7, index, parameters[e.dispid - 174],
                       Variant::i4(e.i4(2)));
}

void setSyncParameter(ComponentEvent& e) {
  SyncEntry* entry = entryAt(unitLists().sync, e.i4(1));
  if (!entry) return;
  // Null while the project is not running; the entry is then updated without any call.
  IDispatch* unit =
      hostServices() && e.session().state().running ? hostServices()->unit(kSyncUnit) : nullptr;
  const QString text = e.args.size() > 2 ? e.args[2].toText() : QString();
  // The first text is only stored; it reaches the unit with the next event 181 or 182.
  if (e.dispid == 180) entry->text1 = text;
  if (e.dispid == 181) {
    entry->text2 = text;
    if (unit) {
      // The first text is sent ahead of the second each time, since its own event sends nothing.
      invokeMethod(unit, 6, {Variant::i4(0), Variant::text(entry->text1)});
      invokeMethod(unit, 6, {Variant::i4(1), Variant::text(entry->text2)});
    }
  }
  if (e.dispid == 182) {
    entry->integer = e.i4(2);
    if (unit) {
      invokeMethod(unit, 6, {Variant::i4(0), Variant::text(entry->text1)});
      invokeMethod(unit, 7, {Variant::i4(2), Variant::i4(entry->integer)});
    }
  }
}

}  // namespace

// The ranges are inclusive and must match the setters' tables, which are indexed by the distance
// from the first event.
void registerUnitHandlers() {
  for (automation::DISPID d : {165, 168, 173, 179}) registerEventHandler(d, d, appendEntry);
  registerEventHandler(166, 167, setAcVoltmeterParameter);
  registerEventHandler(169, 172, setVibrometerParameter);
  registerEventHandler(174, 177, setDcVoltmeterParameter);
  registerEventHandler(180, 182, setSyncParameter);
}

}  // namespace runtime
