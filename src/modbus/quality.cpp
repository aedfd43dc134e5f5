/*
 * Turns a quality into Russian text; a value without its own case, such as a device exception
 * code, is shown by number, so 2 gives "исключение 2".
 */
#include "quality.h"

namespace modbus::quality {

QString text(int q) {
  switch (q) {
    case kGood:
      return QStringLiteral("норма");
    case kTimeout:
      return QStringLiteral("нет ответа");
    case kNoConnection:
      return QStringLiteral("нет связи");
    case kOutOfRange:
      return QStringLiteral("значение вне диапазона типа");
    case kBadResponse:
      return QStringLiteral("неверный ответ");
    default:
      return QStringLiteral("исключение %1").arg(q);
  }
}

}  // namespace modbus::quality
