#pragma once
// Number text in the forms project files and dialogs use.

#include <QString>
#include <QStringView>
#include <cstdint>
#include <string_view>

namespace platform {

// The leading decimal integer of the text: optional white space, optional sign, digits up to the
// first non-digit; no digits gives 0. Values beyond 32 bits wrap, so an unsigned 32-bit value
// written in decimal reads back as the same bits.
std::int32_t parseLeadingInt(QStringView text);
// The same for UTF-8 text (a file's attribute as it stands, without a conversion).
std::int32_t parseLeadingInt(std::string_view utf8);

// A decimal with "." as separator, no exponent, at most `significantDigits` significant digits
// and no trailing zeros ("0.01", "13.28771", "-0.00002", "5").
QString formatDecimal(double value, int significantDigits);

// Decimal text to double; text that does not start with a number gives 0.
double parseDecimal(QStringView text);

}  // namespace platform
