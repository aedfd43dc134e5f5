/*
 * Holds a raised flag and the time a value first went beyond its limits; feed clears the condition
 * or starts the delay, then leaves raising to poll.
 */
#include "alarms/conditionevaluator.h"

namespace alarms {

std::optional<EventKind> ConditionEvaluator::feed(double value, std::int64_t timeMs) {
  if (m_active) {
    // With limits 0 to 100 and deadband 2, a raised condition holds at 99 and clears at 98; NaN
    // fails both comparisons and keeps it raised.
    const bool back =
        value >= m_limits.low + m_limits.deadband && value <= m_limits.high - m_limits.deadband;
    if (!back) return std::nullopt;
    m_active = false;
    return EventKind::WithinLimit;
  }
  // NaN is beyond every limit: a measurement that failed is not a good value.
  const bool beyond = !(value >= m_limits.low && value <= m_limits.high);
  if (!beyond) {
    m_pendingSinceMs.reset();
    return std::nullopt;
  }
  if (!m_pendingSinceMs) m_pendingSinceMs = timeMs;
  return poll(timeMs);
}

std::optional<EventKind> ConditionEvaluator::poll(std::int64_t timeMs) {
  if (m_active || !m_pendingSinceMs || timeMs - *m_pendingSinceMs < m_limits.onDelayMs)
    return std::nullopt;
  m_active = true;
  m_pendingSinceMs.reset();
  return EventKind::OutOfLimit;
}

}  // namespace alarms
