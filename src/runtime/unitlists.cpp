/*
 * Brings the lists registered for the measuring units into the units' automation controls, and
 * disconnects those units again. Both entry points look up the unit's row in one protocol table
 * and do nothing without a unit, a row or a filled list. The control is then driven only through
 * numbered members. The lists live in one object shared by the whole program, which is read here
 * and not changed, so a replay can be repeated. The unit's name goes before the entries, and on a
 * reconnect the disconnect goes before both.
 */
#include "runtime/unitlists.h"

#include "automation/dispatchcall.h"

namespace runtime {

UnitLists& unitLists() {
  static UnitLists lists;
  return lists;
}

namespace {

using automation::Variant;

// How one unit takes its list: the member that names the unit and the member the list goes
// through, whether numbers travel as reals, and the member that disconnects it.
struct UnitProtocol {
  int unitId;
  int nameMember;
  const char* name;
  int listMember;
  bool realNumbers;
  int disconnectMember;
};

constexpr UnitProtocol kProtocols[] = {
    {kDcVoltmeterUnit, 1, "VoltMeterDC", 7, false, 2},
    {kAcVoltmeterUnit, 1, "VoltMeter", 7, false, 2},
    {kVibrometerUnit, 7, "Vibrometer", 8, true, 1},
    {kSyncUnit, 1, "Synchronization", 7, false, 2},
};

const UnitProtocol* protocolOf(int unitId) {
  for (const UnitProtocol& p : kProtocols)
    if (p.unitId == unitId) return &p;
  return nullptr;
}

// An id without a list counts as empty, so callers leave early. The list numbers do not follow the
// order of the ids, so this mapping must agree with the choice of list in ReplayUnitList.
bool listIsEmpty(int unitId) {
  const UnitLists& lists = unitLists();
  switch (unitId) {
    case kDcVoltmeterUnit:
      return lists.list2.empty();
    case kAcVoltmeterUnit:
      return lists.list3.empty();
    case kVibrometerUnit:
      return lists.list1.empty();
    case kSyncUnit:
      return lists.sync.empty();
    default:
      return true;
  }
}

// The parameters of one entry, as {parameter number, value}.
std::vector<std::pair<int, int>> entryParameters(int unitId, const UnitEntry& e, UnitReplay mode) {
  switch (unitId) {
    case kDcVoltmeterUnit:
      return {{0, e.i[0]}, {1, e.i[1]}};
    case kAcVoltmeterUnit:
      // i[1] is not sent, so from parameter 1 on the parameter number is one less than the index:
      // i[2] travels as parameter 1, i[4] as parameter 3.
      return {{0, e.i[0]}, {1, e.i[2]}, {2, e.i[3]}, {3, e.i[4]}};
    case kVibrometerUnit:
      if (mode == UnitReplay::Connect) return {{0, e.i[0]}, {1, e.i[1]}, {2, e.i[2]}};
      // The fourth value goes out only on a reconnect, and as parameter 7, not 3.
      return {{0, e.i[0]}, {1, e.i[1]}, {2, e.i[2]}, {7, e.i[3]}};
    default:
      return {};
  }
}

}  // namespace

void ReplayUnitList(automation::IDispatch* unit, int unitId, UnitReplay mode) {
  const UnitProtocol* p = protocolOf(unitId);
  if (!unit || !p || listIsEmpty(unitId)) return;
  auto call = [unit](int member, std::initializer_list<Variant> args) {
    automation::invokeMethod(unit, member, args);
  };
  // Only the value takes the unit's number type: 3 goes to the vibrometer as 3.0, while the
  // parameter number before it stays an integer.
  auto number = [p](int value) {
    return p->realNumbers ? Variant::r8(static_cast<double>(value)) : Variant::i4(value);
  };
  const bool connect = mode == UnitReplay::Connect;
  if (!connect) call(p->disconnectMember, {});
  call(p->nameMember, {Variant::text(QString::fromLatin1(p->name))});
  // The DC voltmeter is started after its count, the others before their lists.
  if (connect && (unitId == kAcVoltmeterUnit || unitId == kSyncUnit)) call(11, {});
  if (unitId == kSyncUnit) {
    for (const SyncEntry& e : unitLists().sync) {
      call(6, {Variant::i4(0), Variant::text(e.text1)});
      call(6, {Variant::i4(1), Variant::text(e.text2)});
      call(7, {Variant::i4(2), Variant::i4(e.integer)});
    }
    return;
  }
  const std::vector<UnitEntry>& list = unitId == kDcVoltmeterUnit   ? unitLists().list2
                                       : unitId == kAcVoltmeterUnit ? unitLists().list3
                                                                    : unitLists().list1;
  // Negative parameter numbers steer the transfer: -1 announces the count, -2 selects the entry
  // that the following parameters belong to. Two entries give (-1, 2), then (-2, 0) with its
  // parameters, then (-2, 1) with its own.
  call(p->listMember, {Variant::i4(-1), number(static_cast<int>(list.size()))});
  if (connect && unitId == kDcVoltmeterUnit) call(11, {});
  for (size_t k = 0; k < list.size(); ++k) {
    call(p->listMember, {Variant::i4(-2), number(static_cast<int>(k))});
    for (const auto& [parameter, value] : entryParameters(unitId, list[k], mode))
      call(p->listMember, {Variant::i4(parameter), number(value)});
  }
}

void DisconnectUnitList(automation::IDispatch* unit, int unitId) {
  const UnitProtocol* p = protocolOf(unitId);
  if (unit && p && !listIsEmpty(unitId)) automation::invokeMethod(unit, p->disconnectMember, {});
}

}  // namespace runtime
