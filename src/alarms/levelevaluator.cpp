/*
 * Watches one value against up to four limits by giving each limit that is set its own
 * ConditionEvaluator. feed passes the value to every evaluator present and notes which are waiting
 * out their on-delay; poll then asks just those. Both collect the resulting events and sort them
 * before returning, so the order of kLevels does not decide what the caller sees first.
 */
#include "alarms/levelevaluator.h"

#include <algorithm>
#include <limits>

namespace alarms {

const char* levelName(Level level) {
  switch (level) {
    case Level::HighHigh:
      return "HH";
    case Level::High:
      return "H";
    case Level::Low:
      return "L";
    case Level::LowLow:
      return "LL";
    case Level::None:
      break;
  }
  return "";
}

QString levelText(Level level) {
  switch (level) {
    case Level::HighHigh:
      return QStringLiteral("выше верхней аварийной границы");
    case Level::High:
      return QStringLiteral("выше верхней предупредительной границы");
    case Level::Low:
      return QStringLiteral("ниже нижней предупредительной границы");
    case Level::LowLow:
      return QStringLiteral("ниже нижней аварийной границы");
    case Level::None:
      break;
  }
  return {};
}

// The priority is clamped before the step up: 3 gives 2 for HighHigh and 3 for High, 9 gives 3 and
// 4, and 1 stays 1 for both.
int levelPriority(Level level, int priority) {
  const int set = std::clamp(priority, 1, 4);
  return level == Level::HighHigh || level == Level::LowLow ? std::max(1, set - 1) : set;
}

const std::optional<double>& LevelLimits::limit(Level level) const {
  switch (level) {
    case Level::HighHigh:
      return highHigh;
    case Level::High:
      return high;
    case Level::Low:
      return low;
    default:
      return lowLow;
  }
}

// A limit that is not set leaves its slot empty, and the other methods have to test the slot
// before using it.
LevelEvaluator::LevelEvaluator(const LevelLimits& limits) {
  constexpr double inf = std::numeric_limits<double>::infinity();
  for (Level level : kLevels) {
    const std::optional<double>& at = limits.limit(level);
    if (!at) continue;
    // One-sided: a high level has no low limit, a low level no high one.
    const bool upper = level == Level::HighHigh || level == Level::High;
    ConditionLimits c;
    // The infinite side is out of reach for any number, and subtracting or adding a finite
    // deadband leaves it infinite, so that side does not hold up clearing either.
    c.low = upper ? -inf : *at;
    c.high = upper ? *at : inf;
    c.deadband = limits.deadband;
    c.onDelayMs = limits.onDelayMs;
    m_levels[static_cast<std::size_t>(slot(level))].emplace(c);
  }
}

namespace {

// Raised outer levels first (the worst news first), cleared inner ones first.
void order(std::vector<LevelEvent>& events) {
  // A NaN that raises all four at once comes out as HH, LL, H, L: equal ranks keep their kLevels
  // order because the sort is stable. A drop from above high-high to normal clears H before HH.
  std::stable_sort(events.begin(), events.end(), [](const LevelEvent& a, const LevelEvent& b) {
    auto rank = [](const LevelEvent& e) {
      const bool outer = e.level == Level::HighHigh || e.level == Level::LowLow;
      return e.kind == EventKind::OutOfLimit ? (outer ? 0 : 1) : (outer ? 3 : 2);
    };
    return rank(a) < rank(b);
  });
}

}  // namespace

std::vector<LevelEvent> LevelEvaluator::feed(double value, std::int64_t timeMs) {
  std::vector<LevelEvent> events;
  for (Level level : kLevels) {
    auto& e = m_levels[static_cast<std::size_t>(slot(level))];
    if (!e) continue;
    if (const auto kind = e->feed(value, timeMs)) events.push_back({level, *kind});
    // Still beyond but waiting out its on-delay: poll has something to do.
    const bool beyond = !(value >= e->limits().low && value <= e->limits().high);
    // With no on-delay the feed above has already raised the level, so active() is true and
    // nothing is left pending.
    m_pending[static_cast<std::size_t>(slot(level))] = !e->active() && beyond;
  }
  order(events);
  return events;
}

std::vector<LevelEvent> LevelEvaluator::poll(std::int64_t timeMs) {
  std::vector<LevelEvent> events;
  for (Level level : kLevels) {
    const auto i = static_cast<std::size_t>(slot(level));
    if (!m_levels[i] || !m_pending[i]) continue;
    if (const auto kind = m_levels[i]->poll(timeMs)) {
      events.push_back({level, *kind});
      m_pending[i] = false;
    }
  }
  order(events);
  return events;
}

bool LevelEvaluator::active(Level level) const {
  // None has slot -1, which would index outside the array.
  if (level == Level::None) return false;
  const auto& e = m_levels[static_cast<std::size_t>(slot(level))];
  return e && e->active();
}

void LevelEvaluator::assumeActive(Level level) {
  if (level == Level::None) return;
  auto& e = m_levels[static_cast<std::size_t>(slot(level))];
  if (e) e->assumeActive();
}

bool LevelEvaluator::pending() const {
  return std::any_of(m_pending.begin(), m_pending.end(), [](bool p) { return p; });
}

}  // namespace alarms
