/*
 * Builds, converts and compares values made of a type tag, a 64-bit union and a separate text. The
 * tag decides which union member may be read, so the factories set both together. Conversions run
 * through changeType, which follows a reference, brings the source to a long double or a text and
 * then fits that to the target type. The readers call it and turn a failure into 0, false, null or
 * an empty text.
 */
#include "automation/variant.h"

#include <QLocale>
#include <cmath>
#include <limits>

#include "platform/textnumbers.h"

namespace automation {
namespace {

bool isSignedInt(VARTYPE t) {
  return t == VT_I2 || t == VT_I4 || t == VT_I8 || t == VT_INT;
}
bool isUnsignedInt(VARTYPE t) {
  return t == VT_UI1 || t == VT_UI2 || t == VT_UI4 || t == VT_UI8 || t == VT_UINT;
}
bool isText(VARTYPE t) {
  return t == VT_BSTR || t == VT_LPSTR || t == VT_LPWSTR;
}

// Ranges of the integer types, as long double so that 64-bit limits compare exactly.
bool rangeOf(VARTYPE t, long double& lo, long double& hi) {
  switch (t) {
    case VT_I2:
      lo = INT16_MIN, hi = INT16_MAX;
      return true;
    case VT_I4:
    case VT_INT:
      lo = INT32_MIN, hi = INT32_MAX;
      return true;
    case VT_I8:
      lo = static_cast<long double>(INT64_MIN), hi = static_cast<long double>(INT64_MAX);
      return true;
    case VT_UI1:
      lo = 0, hi = UINT8_MAX;
      return true;
    case VT_UI2:
      lo = 0, hi = UINT16_MAX;
      return true;
    case VT_UI4:
    case VT_UINT:
      lo = 0, hi = UINT32_MAX;
      return true;
    case VT_UI8:
      lo = 0, hi = static_cast<long double>(UINT64_MAX);
      return true;
    default:
      return false;
  }
}

// The whole text as a number in the C locale (automation conversions are not locale-bound here).
bool parseNumber(const QString& text, long double& out) {
  // Integers are tried first, because a double holds them exactly only up to 2^53. The unsigned
  // attempt catches values above INT64_MAX, such as 18446744073709551615; fractions and exponents
  // reach the last one. Empty text fails all three.
  const QString t = text.trimmed();
  bool ok = false;
  const qlonglong i = t.toLongLong(&ok);
  if (ok) {
    out = i;
    return true;
  }
  const qulonglong u = t.toULongLong(&ok);
  if (ok) {
    out = static_cast<long double>(u);
    return true;
  }
  const double d = QLocale::c().toDouble(t, &ok);
  if (ok) out = d;
  return ok;
}

}  // namespace

// Integers of every width are widened to 64 bits, so later code needs to tell only signed from
// unsigned.
Variant Variant::signedOf(VARTYPE vt, std::int64_t v) {
  Variant r;
  r.m_vt = vt;
  r.m_i8 = v;
  return r;
}
Variant Variant::unsignedOf(VARTYPE vt, std::uint64_t v) {
  Variant r;
  r.m_vt = vt;
  r.m_u8 = v;
  return r;
}
Variant Variant::i2(std::int16_t v) {
  return signedOf(VT_I2, v);
}
Variant Variant::r4(float v) {
  Variant r;
  r.m_vt = VT_R4;
  r.m_r4 = v;
  return r;
}
Variant Variant::r8(double v) {
  Variant r;
  r.m_vt = VT_R8;
  r.m_r8 = v;
  return r;
}
Variant Variant::boolean(bool v) {
  Variant r;
  r.m_vt = VT_BOOL;
  // Stored as -1 or 0, so true converts to -1 as a signed integer and gives DISP_E_OVERFLOW for an
  // unsigned type.
  r.m_i8 = v ? VARIANT_TRUE : VARIANT_FALSE;
  return r;
}
Variant Variant::dispatch(IDispatch* v) {
  Variant r;
  r.m_vt = VT_DISPATCH;
  r.m_disp = v;
  return r;
}
Variant Variant::ui1(std::uint8_t v) {
  return unsignedOf(VT_UI1, v);
}
Variant Variant::ui2(std::uint16_t v) {
  return unsignedOf(VT_UI2, v);
}
Variant Variant::i8(std::int64_t v) {
  return signedOf(VT_I8, v);
}
Variant Variant::ui8(std::uint64_t v) {
  return unsignedOf(VT_UI8, v);
}
Variant Variant::integer(std::int32_t v) {
  return signedOf(VT_INT, v);
}
Variant Variant::uinteger(std::uint32_t v) {
  return unsignedOf(VT_UINT, v);
}

Variant Variant::byRef(Variant& target) {
  Variant r;
  // A reference to a reference is collapsed: both tag and pointer come from the final value, so
  // value() needs a single step. The tag is a snapshot and does not follow a later change of the
  // target's type.
  r.m_vt = static_cast<VARTYPE>(VT_BYREF | (target.value().m_vt));
  r.m_ref = &target.target();
  return r;
}

// On failure out is left untouched. On success it is assigned last, after the source has been
// read, so it may be the same object as the source.
HRESULT Variant::changeType(VARTYPE to, Variant& out) const {
  const Variant& v = value();
  const VARTYPE from = v.m_vt;
  if (to == VT_VARIANT || to == from) {
    out = v;
    return S_OK;
  }
  if (to == VT_EMPTY) {
    out = Variant();
    return S_OK;
  }
  if (to == VT_DISPATCH) {
    if (from == VT_EMPTY) {
      out = dispatch(nullptr);
      return S_OK;
    }
    return DISP_E_TYPEMISMATCH;
  }
  if (from == VT_DISPATCH) return DISP_E_TYPEMISMATCH;

  // Everything else goes through one numeric or text form.
  long double number = 0;
  // An empty value matches no branch and stays 0, so it converts to 0, to false or, below, to an
  // empty text.
  if (isSignedInt(from) || from == VT_BOOL)
    number = v.m_i8;
  else if (isUnsignedInt(from))
    number = static_cast<long double>(v.m_u8);
  else if (from == VT_R4)
    number = v.m_r4;
  else if (from == VT_R8)
    number = v.m_r8;

  // Between text types only the tag changes. A boolean becomes a word here, not "-1".
  if (isText(to)) {
    Variant r;
    r.m_vt = to;
    if (isText(from))
      r.m_text = v.m_text;
    else if (from == VT_BOOL)
      r.m_text = v.m_i8 ? QStringLiteral("True") : QStringLiteral("False");
    else if (from == VT_R4)
      r.m_text = platform::formatDecimal(v.m_r4, 7);
    else if (from == VT_R8)
      r.m_text = platform::formatDecimal(v.m_r8, 15);
    else if (isSignedInt(from))
      r.m_text = QString::number(v.m_i8);
    else if (isUnsignedInt(from))
      r.m_text = QString::number(v.m_u8);
    out = r;
    return S_OK;
  }

  if (isText(from)) {
    const QString t = v.m_text.trimmed();
    // The words count only when the target is a boolean; "True" to VT_I4 is a type mismatch. Other
    // text must be a number, so "2" gives true and "0" false.
    if (to == VT_BOOL && (t.compare(u"True", Qt::CaseInsensitive) == 0 ||
                          t.compare(u"False", Qt::CaseInsensitive) == 0)) {
      out = boolean(t.compare(u"True", Qt::CaseInsensitive) == 0);
      return S_OK;
    }
    if (!parseNumber(t, number)) return DISP_E_TYPEMISMATCH;
  }

  // Tested before any rounding, so 0.4 is true.
  if (to == VT_BOOL) {
    out = boolean(number != 0);
    return S_OK;
  }
  if (to == VT_R8) {
    out = r8(static_cast<double>(number));
    return S_OK;
  }
  if (to == VT_R4) {
    // Infinity is refused here, while NaN compares false and passes through as NaN.
    if (std::fabs(number) > std::numeric_limits<float>::max()) return DISP_E_OVERFLOW;
    out = r4(static_cast<float>(number));
    return S_OK;
  }
  long double lo, hi;
  if (!rangeOf(to, lo, hi)) return DISP_E_TYPEMISMATCH;
  // Rounding comes before the range check: for VT_UI1, 255.4 becomes 255 and fits, but 255.5
  // becomes 256 and overflows. In the default rounding mode 2.5 gives 2 and 3.5 gives 4.
  const long double rounded = std::nearbyint(number);
  // Written so that NaN fails too: converting it to an integer is undefined.
  if (!(rounded >= lo && rounded <= hi)) return DISP_E_OVERFLOW;
  Variant r;
  r.m_vt = to;
  if (isSignedInt(to))
    r.m_i8 = static_cast<std::int64_t>(rounded);
  else
    r.m_u8 = static_cast<std::uint64_t>(rounded);
  out = r;
  return S_OK;
}

// Serves the types toInt does not read directly. The text "4294967295" overflows VT_I4, fits
// VT_UI4 and comes back as -1; 1e10 fits neither and gives 0.
std::int32_t Variant::convertToInt() const {
  Variant r;
  if (succeeded(changeType(VT_I4, r))) return static_cast<std::int32_t>(r.m_i8);
  // Unsigned 32-bit values keep their bits when read as a signed integer.
  if (succeeded(changeType(VT_UI4, r))) return static_cast<std::int32_t>(r.m_u8);
  return 0;
}

// No second, unsigned attempt as in convertToInt: a VT_UI8 of 18446744073709551615 gives 0, not
// -1. A caller that must tell a failure from a real 0 has to use changeType.
std::int64_t Variant::toInt64() const {
  Variant r;
  return succeeded(changeType(VT_I8, r)) ? r.m_i8 : 0;
}

double Variant::toDouble() const {
  Variant r;
  return succeeded(changeType(VT_R8, r)) ? r.m_r8 : 0.0;
}

bool Variant::toBool() const {
  Variant r;
  return succeeded(changeType(VT_BOOL, r)) && r.m_i8 != 0;
}

QString Variant::convertToText() const {
  Variant r;
  return succeeded(changeType(VT_BSTR, r)) ? r.m_text : QString();
}

IDispatch* Variant::toDispatch() const {
  const Variant& v = value();
  return v.m_vt == VT_DISPATCH ? v.m_disp : nullptr;
}

// References are followed first, then the types must match exactly: a VT_I4 of 5 differs from a
// VT_INT of 5, and a BSTR from an LPWSTR with the same text.
bool Variant::operator==(const Variant& other) const {
  const Variant& a = value();
  const Variant& b = other.value();
  if (a.m_vt != b.m_vt) return false;
  if (isText(a.m_vt)) return a.m_text == b.m_text;
  switch (a.m_vt) {
    case VT_EMPTY:
      return true;
    case VT_R4:
      return a.m_r4 == b.m_r4;
    case VT_R8:
      return a.m_r8 == b.m_r8;
    case VT_DISPATCH:
      return a.m_disp == b.m_disp;
    default:
      // Covers booleans and all integers; unsigned ones share the same 64 bits in the union, so
      // equal bits mean equal values.
      return a.m_i8 == b.m_i8;
  }
}

}  // namespace automation
