#pragma once
// The unit registration lists: parameters components register for the measuring units, which the
// host forwards to the unit controls while the project runs and replays when it connects them.

#include <QString>
#include <cstdint>
#include <vector>

#include "platform/wintypes.h"

namespace automation {
class IDispatch;
}

namespace runtime {

// Lists 1 and 2 (events 168 and 173): i0 … i5 (i4 = q, i5 = p).
// List 3 (event 165): i0 … i3 (i2 = q, i3 = p).
struct UnitEntry {
  std::int32_t i[6] = {-1, 0, 0, 0, 0, 0};
  QString text;
};

// The synchronisation list (event 179).
struct SyncEntry {
  std::int32_t p = 0, q = 0;
  QString text1, text2;
  std::int32_t integer = 9600;
};

struct UnitLists {
  std::vector<UnitEntry> list1;  // the vibrometer (unit control 33994)
  std::vector<UnitEntry> list2;  // the DC voltmeter (unit client 33995)
  std::vector<UnitEntry> list3;  // the AC voltmeter (unit client 33993)
  std::vector<SyncEntry> sync;   // the synchronisation unit (unit client 33992)
};

UnitLists& unitLists();

inline constexpr int kVibrometerUnit = 33994;
inline constexpr int kDcVoltmeterUnit = 33995;
inline constexpr int kAcVoltmeterUnit = 33993;
inline constexpr int kSyncUnit = 33992;

// Connect: the run starts. Reconnect: the unit lost its connection and is set up anew (it is
// disconnected first, and is not told to start).
enum class UnitReplay { Connect, Reconnect };

// Gives the unit with the id its registered list (nothing when the list is empty or the id is no
// unit's).
void ReplayUnitList(automation::IDispatch* unit, int unitId, UnitReplay mode);
// Disconnects the unit (the run stops) when its list is not empty.
void DisconnectUnitList(automation::IDispatch* unit, int unitId);

}  // namespace runtime
