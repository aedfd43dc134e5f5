#pragma once
// The order in which alarm lists show alarms (the alarm pane, the web view): active first, then
// cleared and unacknowledged, then shelved or suppressed, then normal; within each the highest
// priority first, then the latest raised, then the later made.

#include <QString>
#include <vector>

#include "alarms/alarmtable.h"

namespace alarms {

// 0 active, 1 cleared and unacknowledged, 2 shelved or suppressed, 3 normal.
int listRank(State s);

bool showsBefore(const AlarmRecord& a, int ia, const AlarmRecord& b, int ib);

// Sorts alarm indices of `table` into that order.
void sortForList(const AlarmTable& table, std::vector<int>& alarms);

// The alarms of the table for which `shown(record)` holds, in that order.
template <typename Shown>
std::vector<int> orderedAlarms(const AlarmTable& table, Shown shown) {
  std::vector<int> rows;
  for (int i = 0; i < table.count(); ++i)
    if (shown(table.alarm(i))) rows.push_back(i);
  sortForList(table, rows);
  return rows;
}

// Who acknowledged this occurrence: an acknowledgement before the alarm was raised again is over.
QString acknowledgedByNow(const AlarmRecord& a);

}  // namespace alarms
