#pragma once
// The four limits of one measured value (high-high, high, low, low-low), each its own condition
// with the same deadband and on-delay: a value above high-high is beyond high as well, and falling
// back below high-high (less the deadband) clears that level while high stays raised. Each level
// that is set feeds its own alarm; a level that is not set raises nothing.

#include <QString>
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "alarms/alarmstate.h"
#include "alarms/conditionevaluator.h"

namespace alarms {

enum class Level : std::uint8_t { None, HighHigh, High, Low, LowLow };

inline constexpr std::array<Level, 4> kLevels = {Level::HighHigh, Level::High, Level::Low,
                                                 Level::LowLow};

// "HH", "H", "L", "LL" (empty for None): in topics, the dump and the history.
const char* levelName(Level level);
// The level as the alarm's message says it: "выше верхней аварийной границы", ….
QString levelText(Level level);
// The two outer levels are one step more urgent than the priority set (1 the highest).
int levelPriority(Level level, int priority);

struct LevelLimits {
  std::optional<double> highHigh, high, low, lowLow;
  double deadband = 0;
  std::int64_t onDelayMs = 0;
  const std::optional<double>& limit(Level level) const;
};

struct LevelEvent {
  Level level = Level::None;
  EventKind kind = EventKind::WithinLimit;
  friend bool operator==(const LevelEvent&, const LevelEvent&) = default;
};

class LevelEvaluator {
 public:
  explicit LevelEvaluator(const LevelLimits& limits = {});

  // The events the value at `timeMs` causes: what is raised before what clears, the outer levels
  // first when raised, the inner ones first when cleared. NaN is beyond every level.
  std::vector<LevelEvent> feed(double value, std::int64_t timeMs);
  // On-delays running out without a new value.
  std::vector<LevelEvent> poll(std::int64_t timeMs);
  bool active(Level level) const;
  // The level's condition is raised already (its alarm is still active from an earlier run).
  void assumeActive(Level level);
  bool pending() const;

 private:
  static int slot(Level level) { return static_cast<int>(level) - 1; }
  std::array<std::optional<ConditionEvaluator>, 4> m_levels;
  std::array<bool, 4> m_pending{};
};

}  // namespace alarms
