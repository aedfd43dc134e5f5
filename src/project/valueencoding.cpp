/*
 * Converts single values between their C++ types and the text stored in project files, keeping no
 * state between calls. The readers do not report bad input: booleans and integers turn into some
 * value, and only a GUID can come back as absent.
 */
#include "project/valueencoding.h"

#include "platform/textnumbers.h"
#include "project/geometrylimits.h"

namespace project::encoding {

QString writeBool(bool value) {
  return value ? QStringLiteral("True") : QStringLiteral("False");
}

bool readBool(const QString& text, bool fallback) {
  if (text.isEmpty()) return fallback;
  // The match is case-sensitive, so "true" and "1" both read as false even when the fallback is
  // true.
  return text == u"True";
}
bool readBool(std::string_view utf8, bool fallback) {
  if (utf8.empty()) return fallback;
  return utf8 == "True";
}

QString writeInt(std::int32_t value) {
  return QString::number(value);
}
QString writeUint(std::uint32_t value) {
  return QString::number(value);
}
QString writeColour(std::uint32_t value) {
  // The cast keeps the bits and changes only how they print: 0xFFFFFFFF is written as "-1",
  // 0x00FFFFFF as "16777215".
  return QString::number(static_cast<std::int32_t>(value));
}
std::int32_t readInt(const QString& text) {
  return platform::parseLeadingInt(text);
}
std::int32_t readGeometry(const QString& text) {
  return clampedGeometry(readInt(text));
}
std::int32_t readInt(std::string_view utf8) {
  return platform::parseLeadingInt(utf8);
}
std::int32_t readGeometry(std::string_view utf8) {
  return clampedGeometry(readInt(utf8));
}

QString writeGuid(const platform::Guid& guid) {
  return guid.toString();
}
std::optional<platform::Guid> readGuid(const QString& text) {
  return platform::Guid::parse(text);
}

QString writeFloat(float value) {
  return platform::formatDecimal(value, 7);
}
QString writeDouble(double value) {
  return platform::formatDecimal(value, 15);
}
double readDecimal(const QString& text) {
  return platform::parseDecimal(text);
}

}  // namespace project::encoding
