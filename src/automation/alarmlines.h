#pragma once
// The latest alarms as the host hands them to a component that shows them (an alarm banner):
// the component fires kAlarmLinesEvent with (I4 most lines, PI8 version, PBSTR lines). The host
// writes the version of its alarm table and, when that differs from the one passed in, the lines,
// newest first. One line per alarm, its fields separated by tabs; captions and messages lose their
// control characters, so no text can split a line or a field.

#include <QString>
#include <cstdint>
#include <vector>

namespace automation {

inline constexpr int kAlarmLinesEvent = 110;
inline constexpr int kMostAlarmLines = 64;

struct AlarmLine {
  std::int64_t timeMs = 0;  // UTC, when the alarm was raised
  int priority = 2;         // 1 (highest) … 4
  QString state;  // "active-unacknowledged", "active-acknowledged", "cleared-unacknowledged"
  QString caption;
  QString message;
  friend bool operator==(const AlarmLine&, const AlarmLine&) = default;
};

QString encodeAlarmLines(const std::vector<AlarmLine>& lines);
// Lines that do not have every field are left out.
std::vector<AlarmLine> decodeAlarmLines(const QString& text);

}  // namespace automation
