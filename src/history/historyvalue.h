#pragma once
// One recorded value: when it arrived, whose contact it was and what it was.

#include <QString>
#include <cstdint>

namespace history {

enum class ValueKind : std::uint8_t { Float, Int, Text };

struct HistoryValue {
  std::int64_t timeMs = 0;  // UTC, ms since the epoch
  QString caption;          // the component's caption when the value arrived
  QString guid;             // the component's GUID, braced
  int contact = 0;          // 1 … 100
  QString contactName;
  ValueKind kind = ValueKind::Float;
  double number = 0;         // Float
  std::int64_t integer = 0;  // Int
  QString text;              // Text
};

// The value as the CSV export and the tests show it: floats in their shortest exact form.
QString valueText(const HistoryValue& value);

// ISO 8601 in UTC with milliseconds: "2027-01-31T12:00:00.250Z".
QString isoTimeUtc(std::int64_t timeMs);

}  // namespace history
