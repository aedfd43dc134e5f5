/*
 * Turns delivered integers, reals, texts, arrays and tables into named texts and keeps them in
 * recording order. Arrays and table lines are broken into single deliveries that go through
 * record, which formats the value and hands it to set. m_index holds each name's position in
 * m_entries, so whatever moves entries must rebuild it.
 */
#include "report/core/valuesdatabase.h"

#include <QStringList>
#include <algorithm>
#include <charconv>

#include "automation/busvalues.h"
#include "automation/lentarrays.h"
#include "platform/textnumbers.h"

namespace report {

namespace {

QString arrayElementName(int i, const QString& name) {
  return QString::number(i) + u'_' + name;
}

}  // namespace

QString formatReal(float value, const NumberFormat& format) {
  // "%f": six decimals, correctly rounded (to_chars gives the same digits, without a locale).
  char text[64];
  // The longest float takes 47 characters here (sign, 39 digits, point, six decimals), so the
  // buffer suffices. Infinity and NaN come out as words without a point and skip the cutting
  // below.
  const auto [end, error] = std::to_chars(text, text + sizeof text, static_cast<double>(value),
                                          std::chars_format::fixed, 6);
  if (error != std::errc()) return {};
  char* last = end;
  if (char* point = std::find(text, end, '.'); point != end) {
    // Cut, not rounded: the report shows the digits the value has, no more.
    const int precision = std::clamp(format.precision, 0, 6);
    last = precision == 0 ? point : point + 1 + precision;
    // At precision 0 the end already stands at the point, and trimming would turn "10" into "1".
    // Otherwise the loop stops at the point at the latest: 2.5 at 2 goes from "2.50" to "2.5", and
    // 10.0 from "10.00" to "10".
    if (precision > 0) {
      while (last[-1] == '0') --last;
      if (last[-1] == '.') --last;
    }
  }
  // Any separator other than "." gives a comma.
  if (format.separator != u'.') std::replace(text, last, '.', ',');
  return QString::fromLatin1(text, last - text);
}

void ValuesDatabase::record(const QString& text, std::int32_t value, std::int32_t type,
                            const NumberFormat& format) {
  if (text.isEmpty()) return;
  switch (type) {
    case automation::BUS_INT:
      return set(text, QString::number(value));
    case automation::BUS_REAL:
      return set(text, formatReal(automation::floatFromBits(value), format));
    case automation::BUS_TEXT: {
      // The first "&" divides value from name: "12&U1" sets U1 to "12". Without one the whole text
      // is the name and its value becomes empty.
      const qsizetype amp = text.indexOf(u'&');
      if (amp < 0) return set(text, QString());
      return set(text.mid(amp + 1), text.left(amp));
    }
    default:
      return;
  }
}

void ValuesDatabase::set(const QString& name, const QString& value) {
  const auto it = m_index.constFind(name);
  if (it != m_index.cend()) {
    // The entry keeps its place, because fillMarkers lets a value refer only to entries after its
    // own.
    m_entries[static_cast<std::size_t>(*it)].value = value;
    return;
  }
  // The size before the append is the new entry's position, so the index must be filled first.
  m_index.insert(name, static_cast<int>(m_entries.size()));
  m_entries.push_back({name, value});
}

void ValuesDatabase::clear() {
  m_entries.clear();
  m_index.clear();
}

void ValuesDatabase::removeArrayEntries(const QString& name) {
  // For "U" this matches "1_U" and "2_U", while the plain "U" stays and keeps its place in the
  // order.
  const QString tail = u'_' + name;
  // remove_if keeps the order of the remaining entries but shifts their positions, hence the new
  // index below.
  const auto removed = std::remove_if(m_entries.begin(), m_entries.end(),
                                      [&](const VarS& e) { return e.name.contains(tail); });
  if (removed == m_entries.end()) return;
  m_entries.erase(removed, m_entries.end());
  m_index.clear();
  for (std::size_t i = 0; i < m_entries.size(); ++i)
    m_index.insert(m_entries[i].name, static_cast<int>(i));
}

void ValuesDatabase::recordFloats(const QString& name, std::span<const float> values,
                                  const NumberFormat& format) {
  removeArrayEntries(name);
  if (name.isEmpty()) return;
  // The values 1.5 and 2.5 for "P" at precision 1 give 1_P = "1,5", 2_P = "2,5" and P = "2,5".
  for (std::size_t i = 0; i < values.size(); ++i)
    record(arrayElementName(static_cast<int>(i + 1), name), automation::bitsFromFloat(values[i]),
           automation::BUS_REAL, format);
  // An empty array has no last element: the plain name is not recorded.
  if (!values.empty())
    record(name, automation::bitsFromFloat(values.back()), automation::BUS_REAL, format);
}

void ValuesDatabase::recordTexts(const QString& name, std::span<const QString> texts) {
  removeArrayEntries(name);
  if (name.isEmpty()) return;
  const NumberFormat unused;
  // Each text is joined to its element name in the "value&name" form that record takes apart
  // again. Texts use no number format, so a default one is passed.
  for (std::size_t i = 0; i < texts.size(); ++i)
    record(texts[i] + u'&' + arrayElementName(static_cast<int>(i + 1), name), 0,
           automation::BUS_TEXT, unused);
  if (!texts.empty()) record(texts.back() + u'&' + name, 0, automation::BUS_TEXT, unused);
}

void ValuesDatabase::recordArray(const QString& name, std::int32_t reference, std::int32_t count,
                                 std::int32_t code, const NumberFormat& format) {
  // The elements are the sender's, lent for the length of the delivery: an unknown reference or
  // a count beyond what was lent gives none.
  if (code == automation::kArrayFloats)
    recordFloats(name, automation::borrowedFloats(reference, count), format);
  else if (code == automation::kArrayTexts)
    recordTexts(name, automation::borrowedTexts(reference, count));
  else
    removeArrayEntries(name);
}

void ValuesDatabase::readTable(const QString& text, const NumberFormat& format) {
  const QStringList lines = (text + u'\n').split(u'\n', Qt::SkipEmptyParts);
  for (const QString& line : lines) {
    const QStringList fields = line.split(u'\t');
    // Lines that do not begin with "&", such as headings, are passed over and reading goes on.
    if (!fields[0].startsWith(u'&')) continue;
    if (fields.size() < 2) return;  // a marker line without a value ends the table
    const QString name = fields[0].mid(1);
    const QString& field = fields[1];
    // The length test keeps a single quote mark from counting as both the opening and the closing
    // one.
    if (field.size() >= 2 && field.startsWith(u'"') && field.endsWith(u'"')) {
      record(field.mid(1, field.size() - 2) + u'&' + name, 0, automation::BUS_TEXT, format);
    } else {
      // The number is narrowed to float and passed as bits, so a table value is formatted just
      // like a delivered real.
      const auto real = static_cast<float>(platform::parseDecimal(field));
      record(name, automation::bitsFromFloat(real), automation::BUS_REAL, format);
    }
  }
}

}  // namespace report
