/*
 * Keeps one process-wide table of alarm listeners behind three free functions: adding hands back
 * the number that removal takes, and a notification passes session, alarm and transition on to the
 * table.
 */
#include "runtime/alarmlisteners.h"

#include <utility>

#include "runtime/listenertable.h"

namespace runtime {
namespace {

ListenerTable<AlarmListener>& alarmListenerTable() {
  static ListenerTable<AlarmListener> l;
  return l;
}

}  // namespace

int addAlarmListener(AlarmListener listener) {
  return alarmListenerTable().add(std::move(listener));
}

void removeAlarmListener(int id) {
  alarmListenerTable().remove(id);
}

void notifyAlarmTransition(project::Session& session, const alarms::AlarmRecord& alarm,
                           const alarms::Transition& transition) {
  alarmListenerTable().tell(session, alarm, transition);
}

}  // namespace runtime
