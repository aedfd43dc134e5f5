#pragma once
// The value encodings of project files: how each kind of value is written and read back.

#include <QString>
#include <QStringView>
#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/guid.h"

namespace project::encoding {

// "True" / "False". Reading: exactly "True" is true, any other non-empty text false; a missing
// (null) or empty attribute keeps the fallback.
QString writeBool(bool value);
bool readBool(const QString& text, bool fallback);
bool readBool(std::string_view utf8, bool fallback);

// Signed decimal; reading takes the leading integer (no digits gives 0).
QString writeInt(std::int32_t value);
QString writeUint(std::uint32_t value);
// A COLORREF as the signed decimal of its 32 bits.
QString writeColour(std::uint32_t value);
std::int32_t readInt(const QString& text);
// A coordinate or size: readInt clamped to ±kGeometryLimit.
std::int32_t readGeometry(const QString& text);
// The same read from a file's UTF-8 text as it stands.
std::int32_t readInt(std::string_view utf8);
std::int32_t readGeometry(std::string_view utf8);

// Braced upper-case registry form; reading yields nothing for a missing or unparsable value.
QString writeGuid(const platform::Guid& guid);
std::optional<platform::Guid> readGuid(const QString& text);

// Decimals with "." and no exponent: 7 significant digits for floats, 15 for doubles.
QString writeFloat(float value);
QString writeDouble(double value);
double readDecimal(const QString& text);

}  // namespace project::encoding
