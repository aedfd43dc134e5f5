/*
 * Converts values both ways between UA variants and automation variants, and turns a DA quality
 * into a UA status code. fromUa chooses the automation type from the UA type tag. toUa works
 * towards the node's type: text is written directly, while numbers first become a double, which
 * integral rounds for the whole-number types. The functions share no state, and a value that
 * cannot be converted shows only as toUa's false.
 */
#include "opc/valueconversion.h"

#include <cmath>
#include <limits>

namespace opc {

using automation::Variant;
using ua::BuiltinType;

Variant fromUa(const ua::Variant& v) {
  if (!v.isScalar()) return v.isNull() ? Variant() : Variant::text(v.toText());
  const ua::Scalar& s = v.values.front();
  switch (v.type) {
    case BuiltinType::Boolean:
      return Variant::boolean(std::get<bool>(s));
    // The scalar holds every signed type as a 64-bit integer, so only the tag tells the width; the
    // three narrow types share a 32-bit result.
    case BuiltinType::SByte:
    case BuiltinType::Int16:
    case BuiltinType::Int32:
      return Variant::i4(static_cast<std::int32_t>(std::get<std::int64_t>(s)));
    case BuiltinType::Int64:
      return Variant::i8(std::get<std::int64_t>(s));
    case BuiltinType::Byte:
    case BuiltinType::UInt16:
    case BuiltinType::UInt32:
      return Variant::ui4(static_cast<std::uint32_t>(std::get<std::uint64_t>(s)));
    case BuiltinType::UInt64:
      return Variant::ui8(std::get<std::uint64_t>(s));
    case BuiltinType::Float:
      return Variant::r4(static_cast<float>(std::get<double>(s)));
    case BuiltinType::Double:
      return Variant::r8(std::get<double>(s));
    default:
      return Variant::text(v.toText());
  }
}

namespace {

template <class T>
bool integral(double d, BuiltinType type, ua::Variant& out) {
  // NaN would slip through both comparisons below, so it is turned away before them.
  if (!std::isfinite(d)) return false;
  // Rounding comes before the range test: for an SByte, 127.4 becomes 127 and passes, while 127.6
  // becomes 128 and is refused.
  const double r = std::nearbyint(d);
  if (r < static_cast<double>(std::numeric_limits<T>::min()) ||
      r > static_cast<double>(std::numeric_limits<T>::max()))
    return false;
  if constexpr (std::is_signed_v<T>)
    out = ua::Variant::scalar(type, static_cast<std::int64_t>(r));
  else
    out = ua::Variant::scalar(type, static_cast<std::uint64_t>(r));
  return true;
}

bool isText(const Variant& v) {
  return v.bstr() != nullptr;
}

}  // namespace

bool toUa(const Variant& value, BuiltinType type, ua::Variant& out) {
  if (value.value().isEmpty()) return false;
  if (type == BuiltinType::Null) type = isText(value) ? BuiltinType::String : BuiltinType::Double;
  // Handled before the numeric conversion, so a text that is no number still reaches a String
  // node.
  if (type == BuiltinType::String) {
    out = ua::Variant::string(value.toText());
    return true;
  }
  Variant number;
  if (value.changeType(automation::VT_R8, number) < 0) return false;
  const double d = number.toDouble();
  switch (type) {
    case BuiltinType::Boolean:
      out = ua::Variant::boolean(d != 0);
      return true;
    case BuiltinType::SByte:
      return integral<std::int8_t>(d, type, out);
    case BuiltinType::Int16:
      return integral<std::int16_t>(d, type, out);
    case BuiltinType::Int32:
      return integral<std::int32_t>(d, type, out);
    case BuiltinType::Int64:
      return integral<std::int64_t>(d, type, out);
    case BuiltinType::Byte:
      return integral<std::uint8_t>(d, type, out);
    case BuiltinType::UInt16:
      return integral<std::uint16_t>(d, type, out);
    case BuiltinType::UInt32:
      return integral<std::uint32_t>(d, type, out);
    case BuiltinType::UInt64:
      return integral<std::uint64_t>(d, type, out);
    case BuiltinType::Float:
      out = ua::Variant::floatValue(static_cast<float>(d));
      return true;
    case BuiltinType::Double:
      out = ua::Variant::doubleValue(d);
      return true;
    default:
      return false;
  }
}

ua::StatusCode statusFromQuality(std::uint16_t quality) {
  // Only the top two bits count: 0xD8 & 0xC0 is 0xC0, which gives Good. The pattern 0x80 shares
  // the default branch with 0x00.
  switch (quality & 0xC0) {
    case 0xC0:
      return ua::status::Good;
    case 0x40:
      return 0x40000000u;
    default:
      return 0x80000000u;
  }
}

}  // namespace opc
