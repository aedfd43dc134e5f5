/*
 * Creates, reads and writes 16-byte identifiers. Bytes are kept in the order their digits appear
 * in the text, so parse and toString reverse each other except for letter case.
 */
#include "platform/guid.h"

#include <QUuid>

namespace platform {
namespace {

int hexValue(QChar c) {
  const char16_t u = c.unicode();
  if (u >= '0' && u <= '9') return u - '0';
  if (u >= 'a' && u <= 'f') return u - 'a' + 10;
  if (u >= 'A' && u <= 'F') return u - 'A' + 10;
  return -1;
}

}  // namespace

Guid Guid::create() {
  const QByteArray raw = QUuid::createUuid().toRfc4122();
  Guid g;
  for (int i = 0; i < 16; ++i) g.bytes[i] = static_cast<std::uint8_t>(raw[i]);
  return g;
}

std::optional<Guid> Guid::parse(QStringView text) {
  // {8-4-4-4-12}: 38 characters with dashes at fixed places.
  if (text.size() != 38 || text[0] != u'{' || text[37] != u'}') return std::nullopt;
  Guid g;
  int byte = 0;
  for (int i = 1; i < 37;) {
    // Index 0 is the brace, so the first eight digits fill 1 to 8 and the first dash sits at 9.
    if (i == 9 || i == 14 || i == 19 || i == 24) {
      if (text[i] != u'-') return std::nullopt;
      ++i;
      continue;
    }
    // Each group has an even number of digits, so a pair never spans a dash; "A3" becomes 10 * 16
    // + 3 = 163.
    const int hi = hexValue(text[i]), lo = hexValue(text[i + 1]);
    if (hi < 0 || lo < 0) return std::nullopt;
    g.bytes[byte++] = static_cast<std::uint8_t>(hi * 16 + lo);
    i += 2;
  }
  return g;
}

QString Guid::toString() const {
  static const char digits[] = "0123456789ABCDEF";
  QString s;
  s.reserve(38);
  s += u'{';
  for (int i = 0; i < 16; ++i) {
    if (i == 4 || i == 6 || i == 8 || i == 10) s += u'-';
    s += QChar(digits[bytes[i] >> 4]);
    s += QChar(digits[bytes[i] & 15]);
  }
  s += u'}';
  return s;
}

bool Guid::isNull() const {
  for (auto b : bytes)
    if (b) return false;
  return true;
}

}  // namespace platform
