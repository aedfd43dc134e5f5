#pragma once
// Turns a stream of values into the alarm's OutOfLimit / WithinLimit events. A value beyond a
// limit raises only after it has stayed beyond for `onDelayMs` (a short spike raises nothing);
// a raised condition clears only when the value is back inside by `deadband` (so a value
// dithering at the limit does not chatter). A caller whose own check already decides (the limit
// component's range check, with its hysteresis) sends the events itself.

#include <cstdint>
#include <optional>

#include "alarms/alarmstate.h"

namespace alarms {

struct ConditionLimits {
  double low = 0;
  double high = 0;
  double deadband = 0;
  std::int64_t onDelayMs = 0;
};

class ConditionEvaluator {
 public:
  explicit ConditionEvaluator(const ConditionLimits& limits = {}) : m_limits(limits) {}

  void setLimits(const ConditionLimits& limits) { m_limits = limits; }
  void reset() { m_active = false, m_pendingSinceMs.reset(); }
  bool active() const { return m_active; }
  const ConditionLimits& limits() const { return m_limits; }
  // Takes the condition as raised already (an alarm still active from an earlier run): the next
  // value back inside clears it.
  void assumeActive() { m_active = true, m_pendingSinceMs.reset(); }

  // The event the value at `timeMs` causes, if the condition changes.
  std::optional<EventKind> feed(double value, std::int64_t timeMs);
  // The on-delay running out without a new value.
  std::optional<EventKind> poll(std::int64_t timeMs);

 private:
  ConditionLimits m_limits;
  bool m_active = false;
  std::optional<std::int64_t> m_pendingSinceMs;
};

}  // namespace alarms
