/*
 * Turns a value read from a server into the texts of the tree's columns. tagTexts is the entry for
 * a whole data value: it takes type and value from valueTexts, and adds the quality and one of the
 * two timestamps. Common scalar types get a type name and a formatted value; arrays and the
 * remaining types show the number of their automation type and no value. The functions share no
 * state and can be called in any order.
 */
#include "opc/browser/tagtexts.h"

#include <QDateTime>

#include "automation/variant.h"

namespace opc::browser {

using ua::BuiltinType;

// The bands are 0 to 63, 64 to 191 and 192 to 255, so 192 gives "GOOD (192)". A number outside 0
// to 255 gives an empty text.
QString qualityText(int quality) {
  const char* word = quality < 0      ? nullptr
                     : quality <= 63  ? "BAD"
                     : quality <= 191 ? "UNCERTAN"
                     : quality <= 255 ? "GOOD"
                                      : nullptr;
  return word ? QStringLiteral("%1 (%2)").arg(QLatin1String(word)).arg(quality) : QString();
}

namespace {

// The automation type a value of this built-in type is known by; VT_VARIANT for types without one.
automation::VARTYPE automationType(BuiltinType type) {
  using namespace automation;
  switch (type) {
    case BuiltinType::Null:
      return VT_EMPTY;
    case BuiltinType::Boolean:
      return VT_BOOL;
    case BuiltinType::SByte:
      return 16;  // VT_I1
    case BuiltinType::Byte:
      return VT_UI1;
    case BuiltinType::Int16:
      return VT_I2;
    case BuiltinType::UInt16:
      return VT_UI2;
    case BuiltinType::Int32:
      return VT_I4;
    case BuiltinType::UInt32:
      return VT_UI4;
    case BuiltinType::Int64:
      return VT_I8;
    case BuiltinType::UInt64:
      return VT_UI8;
    case BuiltinType::Float:
      return VT_R4;
    case BuiltinType::Double:
      return VT_R8;
    case BuiltinType::String:
    case BuiltinType::LocalizedText:
      return VT_BSTR;
    case BuiltinType::DateTime:
      return 7;  // VT_DATE
    case BuiltinType::StatusCode:
      return 10;  // VT_ERROR
    default:
      // Also the element type shown for arrays of such values, combined with the array flag.
      return VT_VARIANT;
  }
}

constexpr automation::VARTYPE kArrayFlag = 0x2000;  // VT_ARRAY

}  // namespace

ValueTexts valueTexts(const ua::Variant& v) {
  using namespace automation;
  const VARTYPE vt = automationType(v.type);
  // What is not a scalar is either null or an array. An array shows its combined type number: for
  // Int32 that is 0x2000 | 3 = 8195.
  if (!v.isScalar()) {
    if (v.isNull()) return {QStringLiteral("VT_EMPTY"), QStringLiteral("-")};
    return {QString::number(kArrayFlag | vt), {}};
  }
  // Taken after the scalar check, because front() needs at least one element.
  const ua::Scalar& s = v.values.front();
  auto signedValue = [&] {
    // Signed integers of every width are read from a 64-bit alternative, and std::get throws if
    // the scalar holds another one. The narrowing loses nothing here, as the helper serves Int16
    // and Int32 only.
    return QString::asprintf("%d", static_cast<int>(std::get<std::int64_t>(s)));
  };
  auto unsignedValue = [&](const char* format) {
    return QString::asprintf(format, static_cast<unsigned>(std::get<std::uint64_t>(s)));
  };
  switch (v.type) {
    case BuiltinType::Int16:
      return {QStringLiteral("VT_I2"), signedValue()};
    case BuiltinType::Int32:
      return {QStringLiteral("VT_I4"), signedValue()};
    case BuiltinType::Float:
      // Float values are held as double as well, so both cases read the same alternative. "%f"
      // prints six decimals: 1.5 becomes "1.500000".
      return {QStringLiteral("VT_R4"), QString::asprintf("%f", std::get<double>(s))};
    case BuiltinType::Double:
      return {QStringLiteral("VT_R8"), QString::asprintf("%f", std::get<double>(s))};
    case BuiltinType::String:
    case BuiltinType::LocalizedText:
      return {QStringLiteral("VT_BSTR"), v.toText()};
    case BuiltinType::Boolean:
      return {QStringLiteral("VT_BOOL"),
              std::get<bool>(s) ? QStringLiteral("true") : QStringLiteral("false")};
    case BuiltinType::UInt16:
      // A UInt16 is at most 65535, so the signed format prints it correctly; UInt32 needs "%u" for
      // values above 2147483647.
      return {QStringLiteral("VT_UI2"), unsignedValue("%d")};
    case BuiltinType::UInt32:
      return {QStringLiteral("VT_UI4"), unsignedValue("%u")};
    default:
      // A Byte, for example, shows "17", the number of VT_UI1, with an empty value.
      return {QString::number(vt), {}};
  }
}

QString timestampText(ua::DateTime time) {
  const QDateTime at = QDateTime::fromMSecsSinceEpoch(ua::dateTimeToUnixMs(time)).toLocalTime();
  // The year is checked after the conversion to local time, and years that do not fit the range
  // 100 to 9999 get the fixed text.
  if (!at.isValid() || at.date().year() < 100 || at.date().year() > 9999)
    return QStringLiteral("Invalid DateTime");
  return at.toString(QStringLiteral("yyyy.MM.dd HH:mm:ss"));
}

TagTexts tagTexts(const ua::DataValue& d) {
  TagTexts t;
  // Without a value both texts stay empty, unlike a null value, which shows "VT_EMPTY" and "-".
  if (d.mask & ua::DataValue::HasValue) {
    const ValueTexts v = valueTexts(d.value);
    t.type = v.type;
    t.value = v.value;
  }
  // Set in every case, since the quality is derived from the status and not from the value.
  t.quality = qualityText(ua::daQuality(d.status));
  // The source's own time is preferred and the server's is the fallback; with neither, the column
  // stays empty.
  if (d.mask & ua::DataValue::HasSourceTimestamp)
    t.timestamp = timestampText(d.sourceTimestamp);
  else if (d.mask & ua::DataValue::HasServerTimestamp)
    t.timestamp = timestampText(d.serverTimestamp);
  return t;
}

}  // namespace opc::browser
