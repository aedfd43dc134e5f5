/*
 * Converts between text and numbers without reporting errors: input that holds no number gives 0.
 * Both parseLeadingInt overloads run the same template, so UTF-16 and UTF-8 text follow one set of
 * rules. formatDecimal and parseDecimal use "." as the decimal point whatever the user's locale.
 */
#include "platform/textnumbers.h"

#include <QLocale>
#include <algorithm>
#include <cmath>

namespace platform {

namespace {

// Only ASCII matters here, and every other character is neither blank, sign nor digit in UTF-16
// and UTF-8 alike.
char32_t codeOf(QChar c) {
  return c.unicode();
}
char32_t codeOf(char c) {
  return static_cast<unsigned char>(c);
}

template <typename Text>
std::int32_t leadingInt(const Text& text) {
  using Index = decltype(text.size());
  auto at = [&](Index i) { return codeOf(text[i]); };
  const Index size = text.size();
  Index i = 0;
  while (i < size && (at(i) == U' ' || at(i) == U'\t' || at(i) == U'\n' || at(i) == U'\r' ||
                      at(i) == U'\v' || at(i) == U'\f'))
    ++i;
  bool negative = false;
  // At most one sign is taken, so "+-5" stops at the "-" and gives 0.
  if (i < size && (at(i) == U'-' || at(i) == U'+')) negative = at(i++) == U'-';
  std::uint64_t value = 0;
  for (; i < size && at(i) >= U'0' && at(i) <= U'9'; ++i)
    value = value * 10 + (at(i) - U'0');  // wraps harmlessly modulo 2^64
  // Only the low 32 bits count: "4294967297" gives 1.
  std::uint32_t low = static_cast<std::uint32_t>(value);
  // Negated while unsigned, so "-2147483648" comes out right without signed overflow.
  if (negative) low = 0u - low;
  return static_cast<std::int32_t>(low);
}

}  // namespace

std::int32_t parseLeadingInt(QStringView text) {
  return leadingInt(text);
}

std::int32_t parseLeadingInt(std::string_view utf8) {
  return leadingInt(utf8);
}

QString formatDecimal(double value, int significantDigits) {
  if (!std::isfinite(value) || value == 0) return QStringLiteral("0");
  // Round to the significant digits first, then print in fixed notation with just enough places.
  const double rounded = QString::number(value, 'e', significantDigits - 1).toDouble();
  if (rounded == 0) return QStringLiteral("0");
  const int exponent = static_cast<int>(std::floor(std::log10(std::fabs(rounded))));
  // With 3 digits, 0.0012345 rounds to 0.00123, exponent -3, and gets 5 places; 123456 rounds to
  // 123000, exponent 5, and the negative count is raised to 0.
  const int decimals = std::max(0, significantDigits - 1 - exponent);
  QString fixed = QString::number(rounded, 'f', decimals);
  // Zeros are cut only after a point; otherwise "100" would shrink to "1".
  if (fixed.contains(u'.')) {
    while (fixed.endsWith(u'0')) fixed.chop(1);
    if (fixed.endsWith(u'.')) fixed.chop(1);
  }
  if (fixed == u"-0") fixed = QStringLiteral("0");
  return fixed;
}

double parseDecimal(QStringView text) {
  // The longest leading piece of the form [space][sign]digits[.digits][e[sign]digits].
  qsizetype i = 0;
  const qsizetype n = text.size();
  auto isDigit = [&](qsizetype k) { return k < n && text[k] >= u'0' && text[k] <= u'9'; };
  while (i < n && text[i].isSpace()) ++i;
  const qsizetype start = i;
  if (i < n && (text[i] == u'-' || text[i] == u'+')) ++i;
  // Digits may stand on either side of the point, so ".5" counts, while "-." has none and gives 0.
  bool digits = false;
  while (isDigit(i)) ++i, digits = true;
  if (i < n && text[i] == u'.') {
    ++i;
    while (isDigit(i)) ++i, digits = true;
  }
  if (!digits) return 0;
  qsizetype end = i;
  if (i < n && (text[i] == u'e' || text[i] == u'E')) {
    qsizetype k = i + 1;
    if (k < n && (text[k] == u'-' || text[k] == u'+')) ++k;
    // An "e" without digits after it is not part of the number: "2e+" is read as 2.
    if (isDigit(k)) {
      while (isDigit(k)) ++k;
      end = k;
    }
  }
  bool ok = false;
  const double v = QLocale::c().toDouble(text.mid(start, end - start), &ok);
  return ok ? v : 0;
}

}  // namespace platform
