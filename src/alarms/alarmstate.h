#pragma once
// The states of one alarm and its state machine, a pure function of (status, event). The process
// condition (in or out of limit) is tracked in every state, so an alarm that is shelved or
// suppressed comes back to what the process is doing when that ends: active and unacknowledged if
// the value is still out of limit, otherwise normal.

#include <QString>
#include <cstdint>

namespace alarms {

enum class State : std::uint8_t {
  Normal,
  ActiveUnacknowledged,
  ActiveAcknowledged,
  ClearedUnacknowledged,
  Shelved,     // by an operator, until a time
  Suppressed,  // by design (the project), until unsuppressed
};

enum class EventKind : std::uint8_t {
  OutOfLimit,
  WithinLimit,
  Acknowledge,
  Shelve,  // until `untilMs`
  Unshelve,
  TimePasses,  // at `timeMs`: a shelving that has run out ends
  Suppress,
  Unsuppress,
};

struct AlarmEvent {
  EventKind kind = EventKind::TimePasses;
  std::int64_t timeMs = 0;   // UTC
  double value = 0;          // the value with OutOfLimit/WithinLimit
  QString user;              // who acknowledged, shelved or unshelved
  std::int64_t untilMs = 0;  // with Shelve
};

// What an alarm is, beyond its state: the process condition and the end of its shelving.
struct AlarmStatus {
  State state = State::Normal;
  bool conditionActive = false;
  std::int64_t shelvedUntilMs = 0;  // with State::Shelved
};

struct AlarmStep {
  AlarmStatus status;
  bool changed = false;  // the state changed (a transition to log)
};

AlarmStep step(const AlarmStatus& status, const AlarmEvent& event);

// Shown to the operator (in the alarm list, on a banner): active or not yet acknowledged.
inline bool isAnnunciated(State s) {
  return s == State::ActiveUnacknowledged || s == State::ActiveAcknowledged ||
         s == State::ClearedUnacknowledged;
}

// The state's name in the dump ("normal", "active-unacknowledged", …) and in the journal.
const char* stateName(State s);
QString stateText(State s);

}  // namespace alarms
