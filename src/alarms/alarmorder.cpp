/*
 * Ranks alarms for display: listRank folds the states into four groups, showsBefore compares two
 * records by group and then by finer keys, and sortForList applies that comparison to indices into
 * the table.
 */
#include "alarms/alarmorder.h"

#include <algorithm>

namespace alarms {

int listRank(State s) {
  switch (s) {
    case State::ActiveUnacknowledged:
    case State::ActiveAcknowledged:
      return 0;
    case State::ClearedUnacknowledged:
      return 1;
    case State::Shelved:
    case State::Suppressed:
      return 2;
    case State::Normal:
      break;
  }
  return 3;
}

bool showsBefore(const AlarmRecord& a, int ia, const AlarmRecord& b, int ib) {
  const int ra = listRank(a.status.state), rb = listRank(b.status.state);
  if (ra != rb) return ra < rb;
  if (a.priority != b.priority) return a.priority < b.priority;
  if (a.raisedMs != b.raisedMs) return a.raisedMs > b.raisedMs;
  // Distinct indices cannot tie here, so the order is total and std::sort, which is not stable,
  // still gives one definite list.
  return ia > ib;
}

void sortForList(const AlarmTable& table, std::vector<int>& alarms) {
  std::sort(alarms.begin(), alarms.end(),
            [&table](int a, int b) { return showsBefore(table.alarm(a), a, table.alarm(b), b); });
}

QString acknowledgedByNow(const AlarmRecord& a) {
  return a.acknowledgedMs >= a.raisedMs ? a.acknowledgedBy : QString();
}

}  // namespace alarms
