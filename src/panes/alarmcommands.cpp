/*
 * Turns the operator's choice of alarms into events and applies them one alarm at a time. Each
 * command builds a single event from the user and time its caller passes, and applyToEach hands
 * that same event to the runtime for every valid index, so the alarms of one command carry the
 * same name and time.
 */
#include "panes/alarmcommands.h"

#include <pwd.h>
#include <unistd.h>

#include "platform/profile.h"
#include "project/session.h"
#include "runtime/alarmevents.h"

namespace panes {

namespace {

// Indices the table does not have are skipped and not counted. An index listed twice is applied
// twice.
int applyToEach(project::Session& session, const std::vector<int>& alarms,
                const alarms::AlarmEvent& event) {
  int changed = 0;
  for (int a : alarms)
    if (session.alarms().isValidIndex(a) && runtime::applyAlarmEvent(session, a, event)) ++changed;
  return changed;
}

alarms::AlarmEvent operatorEvent(alarms::EventKind kind, const QString& user, std::int64_t nowMs) {
  alarms::AlarmEvent e;
  e.kind = kind;
  e.timeMs = nowMs;
  e.user = user;
  return e;
}

}  // namespace

QString alarmUser() {
  const QString named =
      platform::profile::getString(QString::fromLatin1(platform::profile::kSettingsSection),
                                   QStringLiteral("OperatorName"))
          .trimmed();
  if (!named.isEmpty()) return named;
  // A variable that is set but empty counts as unset, and the next source is tried.
  for (const char* variable : {"USER", "LOGNAME"})
    if (const QString user = qEnvironmentVariable(variable); !user.isEmpty()) return user;
  // Started without a login's environment (a service, a test run): the account itself.
  if (const passwd* account = getpwuid(getuid()); account && account->pw_name)
    return QString::fromLocal8Bit(account->pw_name);
  // Without an account entry the numeric user id serves as the name, such as "1000".
  return QStringLiteral("%1").arg(getuid());
}

int acknowledgeAlarms(project::Session& session, const std::vector<int>& alarms,
                      const QString& user, std::int64_t nowMs) {
  return applyToEach(session, alarms, operatorEvent(alarms::EventKind::Acknowledge, user, nowMs));
}

int shelveAlarms(project::Session& session, const std::vector<int>& alarms, const QString& user,
                 std::int64_t nowMs, int minutes) {
  alarms::AlarmEvent e = operatorEvent(alarms::EventKind::Shelve, user, nowMs);
  // The cast comes before the multiplication to keep it in 64 bits: as int, anything above 35791
  // minutes would overflow. 30 minutes add 1800000 ms.
  e.untilMs = nowMs + static_cast<std::int64_t>(minutes) * 60000;
  return applyToEach(session, alarms, e);
}

int unshelveAlarms(project::Session& session, const std::vector<int>& alarms, const QString& user,
                   std::int64_t nowMs) {
  return applyToEach(session, alarms, operatorEvent(alarms::EventKind::Unshelve, user, nowMs));
}

}  // namespace panes
