#pragma once
// What a component that shows the latest alarms (the alarm banner) asks of the host: event 110
// (automation/alarmlines.h) answered from the session's alarm table.

#include <cstdint>
#include <vector>

#include "alarms/alarmtable.h"
#include "automation/alarmlines.h"

namespace runtime {

// Changes with every transition and when the table is emptied.
std::uint64_t alarmTableVersion(const alarms::AlarmTable& table);

// The annunciated alarms (active, or cleared and not acknowledged), newest raised first, at most
// `most`.
std::vector<automation::AlarmLine> latestAlarmLines(const alarms::AlarmTable& table, int most);

}  // namespace runtime
