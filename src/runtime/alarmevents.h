#pragma once
// The runtime's side of the alarms: events applied to the session's alarm table, each transition
// journalled (one line, always). The alarm pane's acknowledge and shelve commands come this way
// too, so every outlet sees every transition.

#include <cstdint>

#include "alarms/alarmtable.h"
#include "runtime/alarmlisteners.h"

namespace project {
class Session;
}

namespace runtime {

inline constexpr std::uint32_t kJournalAlarmCode = 0x20113;

// Applies `event` to the alarm (first ending any shelving that has run out by its time) and
// journals the transitions; answers whether the alarm's state changed.
bool applyAlarmEvent(project::Session& session, int alarm, const alarms::AlarmEvent& event);

// Ends the shelving that has run out by `nowMs` (the run's timer calls it, so a shelved alarm comes
// back on time without a new value), journalling each; answers how many ended.
int expireAlarmShelving(project::Session& session, std::int64_t nowMs);

}  // namespace runtime
