#pragma once
// Who is told of every alarm transition beside the journal: the history recorder, the station's
// broker publishing, an alarm list. Listeners run on the user-interface thread, in the order they
// were added, after the transition is in the table and journalled.

#include <functional>

#include "alarms/alarmtable.h"

namespace project {
class Session;
}

namespace runtime {

using AlarmListener =
    std::function<void(project::Session& session, const alarms::AlarmRecord& alarm,
                       const alarms::Transition& transition)>;
// Returns the number removeAlarmListener takes.
int addAlarmListener(AlarmListener listener);
void removeAlarmListener(int id);

void notifyAlarmTransition(project::Session& session, const alarms::AlarmRecord& alarm,
                           const alarms::Transition& transition);

}  // namespace runtime
