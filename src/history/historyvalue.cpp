/*
 * Turns a recorded value and its time into text, reading only the member that the value's kind
 * selects; a float of 0.1 becomes "0.1" and still reads back as the same double.
 */
#include "history/historyvalue.h"

#include <QDateTime>
#include <QLocale>

namespace history {

QString valueText(const HistoryValue& value) {
  switch (value.kind) {
    case ValueKind::Float:
      return QString::number(value.number, 'g', QLocale::FloatingPointShortest);
    case ValueKind::Int:
      return QString::number(value.integer);
    case ValueKind::Text:
      return value.text;
  }
  return {};
}

QString isoTimeUtc(std::int64_t timeMs) {
  return QDateTime::fromMSecsSinceEpoch(timeMs, Qt::UTC).toString(Qt::ISODateWithMs);
}

}  // namespace history
