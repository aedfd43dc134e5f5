#pragma once
// One alarm transition as the history keeps it, in a table of its own beside the values.

#include <QString>
#include <cstdint>

namespace history {

struct AlarmEventRow {
  std::int64_t timeMs = 0;  // UTC, ms since the epoch
  QString guid;             // the source component's GUID, braced
  QString caption;          // its caption when the transition happened
  int contact = 0;          // 0: the component's own alarm; else the input contact checked
  QString level;            // "HH", "H", "L", "LL"; empty for a component's own alarm
  QString from, to;         // state names: "normal", "active-unacknowledged", …
  int priority = 2;
  QString message;
  double value = 0;
  QString user;
};

}  // namespace history
