#include "platform/textnumbers.h"

#include <QLocale>
#include <algorithm>
#include <cmath>

namespace platform {

std::int32_t parseLeadingInt(QStringView text) {
  qsizetype i = 0;
  while (i < text.size() && (text[i] == u' ' || text[i] == u'\t' || text[i] == u'\n' ||
                             text[i] == u'\r' || text[i] == u'\v' || text[i] == u'\f'))
    ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == u'-' || text[i] == u'+')) negative = text[i++] == u'-';
  std::uint64_t value = 0;
  for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i)
    value = value * 10 + (text[i].unicode() - u'0');  // wraps harmlessly modulo 2^64
  std::uint32_t low = static_cast<std::uint32_t>(value);
  if (negative) low = 0u - low;
  return static_cast<std::int32_t>(low);
}

QString formatDecimal(double value, int significantDigits) {
  if (!std::isfinite(value) || value == 0) return QStringLiteral("0");
  // Round to the significant digits first, then print in fixed notation with just enough places.
  const double rounded = QString::number(value, 'e', significantDigits - 1).toDouble();
  if (rounded == 0) return QStringLiteral("0");
  const int exponent = static_cast<int>(std::floor(std::log10(std::fabs(rounded))));
  const int decimals = std::max(0, significantDigits - 1 - exponent);
  QString fixed = QString::number(rounded, 'f', decimals);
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
