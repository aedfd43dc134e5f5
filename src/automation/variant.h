#pragma once
// Automation values tagged with their VT code.

#include <QString>
#include <cstdint>

#include "automation/hresult.h"

namespace automation {

class IDispatch;

using VARTYPE = std::uint16_t;
enum : VARTYPE {
  VT_EMPTY = 0,
  VT_I2 = 2,
  VT_I4 = 3,
  VT_R4 = 4,
  VT_R8 = 5,
  VT_BSTR = 8,
  VT_DISPATCH = 9,
  VT_BOOL = 11,
  VT_VARIANT = 12,
  VT_UI1 = 17,
  VT_UI2 = 18,
  VT_UI4 = 19,
  VT_I8 = 20,
  VT_UI8 = 21,
  VT_INT = 22,
  VT_UINT = 23,
  VT_VOID = 24,
  VT_LPSTR = 30,
  VT_LPWSTR = 31,
  VT_BYREF = 0x4000,
};

// Booleans cross the dispatch interface as 16-bit values, true = -1.
inline constexpr std::int16_t VARIANT_TRUE = -1;
inline constexpr std::int16_t VARIANT_FALSE = 0;

// A value of one automation type. Text (BSTR, LPSTR, LPWSTR) is UTF-16. A dispatch pointer is not
// owned: it stays valid while the window of the control that serves it exists. A by-reference
// value (VT_BYREF | t) refers to a Variant of type t (or any type for VT_VARIANT) owned by the
// caller, which the callee may overwrite.
class Variant {
 public:
  Variant() = default;
  static Variant i2(std::int16_t v);
  static Variant i4(std::int32_t v) {
    Variant r;
    r.m_vt = VT_I4;
    r.m_i8 = v;
    return r;
  }
  static Variant r4(float v);
  static Variant r8(double v);
  static Variant boolean(bool v);
  static Variant text(const QString& v) {
    Variant r;
    r.m_vt = VT_BSTR;
    r.m_text = v;
    return r;
  }
  static Variant dispatch(IDispatch* v);
  static Variant ui1(std::uint8_t v);
  static Variant ui2(std::uint16_t v);
  static Variant ui4(std::uint32_t v) {
    Variant r;
    r.m_vt = VT_UI4;
    r.m_u8 = v;
    return r;
  }
  static Variant i8(std::int64_t v);
  static Variant ui8(std::uint64_t v);
  static Variant integer(std::int32_t v);
  static Variant uinteger(std::uint32_t v);
  // A reference to the caller's value; the reference carries the target's type.
  static Variant byRef(Variant& target);

  VARTYPE type() const { return m_vt; }
  // Replaces an integer value in place (the data bus reuses its argument arrays).
  void setI4(std::int32_t v) {
    m_vt = VT_I4;
    m_i8 = v;
  }
  void setUI4(std::uint32_t v) {
    m_vt = VT_UI4;
    m_u8 = v;
  }
  bool isByRef() const { return (m_vt & VT_BYREF) != 0; }
  bool isEmpty() const { return m_vt == VT_EMPTY; }
  // The value itself: the referenced one for a by-reference value.
  const Variant& value() const { return isByRef() ? *m_ref : *this; }
  Variant& target() { return isByRef() ? *m_ref : *this; }

  // Converts to the given type (not VT_BYREF). Numbers round half to even when narrowed to
  // integers; an out-of-range value gives DISP_E_OVERFLOW, unconvertible text DISP_E_TYPEMISMATCH.
  HRESULT changeType(VARTYPE to, Variant& out) const;

  // Convenience readers over changeType; they give 0, false or "" when the value does not convert.
  // Integers and text of the right type are read directly (the data bus relies on it).
  std::int32_t toInt() const {
    const Variant& v = value();
    switch (v.m_vt) {
      case VT_I4:
      case VT_I2:
      case VT_INT:
      case VT_BOOL:
        return static_cast<std::int32_t>(v.m_i8);
      case VT_UI4:
      case VT_UINT:
      case VT_UI2:
      case VT_UI1:
        return static_cast<std::int32_t>(v.m_u8);
      default:
        return convertToInt();
    }
  }
  std::int64_t toInt64() const;
  double toDouble() const;
  bool toBool() const;
  // The text itself, without a copy, when the value is a BSTR; null otherwise.
  const QString* bstr() const {
    const Variant& v = value();
    return v.m_vt == VT_BSTR ? &v.m_text : nullptr;
  }
  QString toText() const {
    const Variant& v = value();
    return v.m_vt == VT_BSTR ? v.m_text : convertToText();
  }
  // Adds to the text of a BSTR in place (amortised: no copy of what it holds); false, and
  // nothing changed, for any other type.
  bool appendText(const QString& tail) {
    if (m_vt != VT_BSTR) return false;
    m_text += tail;
    return true;
  }
  IDispatch* toDispatch() const;

  bool operator==(const Variant& other) const;

 private:
  static Variant signedOf(VARTYPE vt, std::int64_t v);
  static Variant unsignedOf(VARTYPE vt, std::uint64_t v);
  std::int32_t convertToInt() const;
  QString convertToText() const;

  VARTYPE m_vt = VT_EMPTY;
  union {
    std::int64_t m_i8 = 0;
    std::uint64_t m_u8;
    double m_r8;
    float m_r4;
    Variant* m_ref;
    IDispatch* m_disp;
  };
  QString m_text;
};

}  // namespace automation
