/*
 * Computes an alarm's next status from its present one and an event, and names the states for
 * machines and for the operator. step copies the status, lets the event alter the copy and reports
 * whether the state differs; it stores nothing, so the caller has to keep the returned status.
 * Shelved and Suppressed lie over the process condition, which goes on being recorded beneath them
 * and decides the state once they end.
 */
#include "alarms/alarmstate.h"

namespace alarms {

namespace {

// The state an alarm takes when shelving or suppression ends, from what the process is doing.
State fromCondition(bool active) {
  // An earlier acknowledgement does not survive: an alarm shelved while ActiveAcknowledged comes
  // back unacknowledged if the value is still out of limit.
  return active ? State::ActiveUnacknowledged : State::Normal;
}

}  // namespace

AlarmStep step(const AlarmStatus& status, const AlarmEvent& event) {
  AlarmStatus next = status;
  const bool overlaid = status.state == State::Shelved || status.state == State::Suppressed;
  switch (event.kind) {
    case EventKind::OutOfLimit:
      next.conditionActive = true;
      if (!overlaid && status.state != State::ActiveAcknowledged)
        next.state = State::ActiveUnacknowledged;
      break;
    case EventKind::WithinLimit:
      next.conditionActive = false;
      if (status.state == State::ActiveUnacknowledged) next.state = State::ClearedUnacknowledged;
      if (status.state == State::ActiveAcknowledged) next.state = State::Normal;
      break;
    case EventKind::Acknowledge:
      if (status.state == State::ActiveUnacknowledged) next.state = State::ActiveAcknowledged;
      if (status.state == State::ClearedUnacknowledged) next.state = State::Normal;
      break;
    case EventKind::Shelve:
      // Suppression by design outranks an operator's shelving; a time already past shelves nothing.
      if (status.state != State::Suppressed && event.untilMs > event.timeMs) {
        // Shelving an alarm that is already shelved replaces its end time, whether the new one is
        // later or earlier.
        next.state = State::Shelved;
        next.shelvedUntilMs = event.untilMs;
      }
      break;
    case EventKind::Unshelve:
      if (status.state == State::Shelved) next.state = fromCondition(status.conditionActive);
      break;
    case EventKind::TimePasses:
      if (status.state == State::Shelved && event.timeMs >= status.shelvedUntilMs)
        next.state = fromCondition(status.conditionActive);
      break;
    case EventKind::Suppress:
      next.state = State::Suppressed;
      break;
    case EventKind::Unsuppress:
      if (status.state == State::Suppressed) next.state = fromCondition(status.conditionActive);
      break;
  }
  // Suppressing a shelved alarm drops its end time here, so unsuppressing it goes by the condition
  // and does not resume the shelving.
  if (next.state != State::Shelved) next.shelvedUntilMs = 0;
  // Moving a shelving's end from 5000 to 9000 alters the status but gives changed == false, as the
  // state is the same.
  return {next, next.state != status.state};
}

const char* stateName(State s) {
  switch (s) {
    case State::Normal:
      return "normal";
    case State::ActiveUnacknowledged:
      return "active-unacknowledged";
    case State::ActiveAcknowledged:
      return "active-acknowledged";
    case State::ClearedUnacknowledged:
      return "cleared-unacknowledged";
    case State::Shelved:
      return "shelved";
    case State::Suppressed:
      return "suppressed";
  }
  return "normal";
}

QString stateText(State s) {
  switch (s) {
    case State::Normal:
      return QStringLiteral("норма");
    case State::ActiveUnacknowledged:
      return QStringLiteral("активна, не квитирована");
    case State::ActiveAcknowledged:
      return QStringLiteral("активна, квитирована");
    case State::ClearedUnacknowledged:
      return QStringLiteral("снята, не квитирована");
    case State::Shelved:
      return QStringLiteral("отложена");
    case State::Suppressed:
      return QStringLiteral("подавлена");
  }
  return {};
}

}  // namespace alarms
