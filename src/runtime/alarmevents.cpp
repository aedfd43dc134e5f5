// A component's alarm condition (event 113: 1 when its value is out of limit, 0 when back within;
// the value; the alarm's message; its priority 1 … 4). The first report makes the component's
// alarm in the session's table; each report that changes its state is journalled.

#include "runtime/alarmevents.h"

#include <QDateTime>

#include "project/session.h"
#include "runtime/alarmlisteners.h"
#include "runtime/componentevents.h"
#include "runtime/eventhandlers.h"
#include "runtime/hostservices.h"

namespace runtime {

namespace {

void journalTransition(const alarms::AlarmTable& table, const alarms::Transition& t) {
  HostServices* host = hostServices();
  if (!host) return;
  const alarms::AlarmRecord& a = table.alarm(t.alarm);
  QString text = QStringLiteral("Тревога %1 (приоритет %2): %3 — %4, значение %5")
                     .arg(a.caption)
                     .arg(a.priority)
                     .arg(a.message, alarms::stateText(t.to))
                     .arg(t.value, 0, 'g', 7);
  if (!t.user.isEmpty()) text += QStringLiteral(", пользователь %1").arg(t.user);
  // Information: the journal records the process's alarms, which the operator is shown elsewhere;
  // its warnings and errors stay those of the system itself.
  host->journal(4, kJournalAlarmCode, text);
}

void announce(project::Session& session, const alarms::Transition& t) {
  journalTransition(session.alarms(), t);
  notifyAlarmTransition(session, session.alarms().alarm(t.alarm), t);
}

}  // namespace

int expireAlarmShelving(project::Session& session, std::int64_t nowMs) {
  const std::vector<alarms::Transition> ended = session.alarms().expireShelving(nowMs);
  for (const alarms::Transition& t : ended) announce(session, t);
  return static_cast<int>(ended.size());
}

bool applyAlarmEvent(project::Session& session, int alarm, const alarms::AlarmEvent& event) {
  alarms::AlarmTable& table = session.alarms();
  expireAlarmShelving(session, event.timeMs);
  const auto t = table.apply(alarm, event);
  if (t) announce(session, *t);
  return t.has_value();
}

void registerAlarmHandlers() {
  registerEventHandler(113, 113, [](ComponentEvent& e) {
    const project::CCommon& common = e.common();
    if (!common.isValidIndex(e.record) || e.args.size() < 4) return;
    project::Session& session = e.session();
    const int alarm = session.alarms().alarmOf(e.record, common.record(e.record).caption,
                                               e.args[2].toText(), e.args[3].toInt());
    alarms::AlarmEvent event;
    event.kind =
        e.args[0].toInt() != 0 ? alarms::EventKind::OutOfLimit : alarms::EventKind::WithinLimit;
    event.timeMs = QDateTime::currentMSecsSinceEpoch();
    event.value = e.args[1].toDouble();
    applyAlarmEvent(session, alarm, event);
  });
}

}  // namespace runtime
