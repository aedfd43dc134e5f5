#pragma once
// The operator's commands on alarms. Each goes through runtime::applyAlarmEvent, so it is
// journalled and every outlet hears of it like a change of the process.

#include <QString>
#include <cstdint>
#include <vector>

namespace project {
class Session;
}

namespace panes {

// Who acknowledges or shelves: the profile's "OperatorName" (settings) when set, else the user
// the program runs as ($USER, $LOGNAME, then the account of the process).
QString alarmUser();

// Each answers how many of the alarms changed their state.
int acknowledgeAlarms(project::Session& session, const std::vector<int>& alarms,
                      const QString& user, std::int64_t nowMs);
int shelveAlarms(project::Session& session, const std::vector<int>& alarms, const QString& user,
                 std::int64_t nowMs, int minutes);
int unshelveAlarms(project::Session& session, const std::vector<int>& alarms, const QString& user,
                   std::int64_t nowMs);

}  // namespace panes
