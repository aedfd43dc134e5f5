/*
 * Carries the outcome of a call in one signed 32-bit number, where the sign alone parts success
 * from failure. Codes with the top bit set become negative through hr, and succeeded and failed
 * look at nothing but that sign.
 */
#pragma once
// Result codes of automation calls, with the values the system's components and peers know.

#include <cstdint>

namespace automation {

using HRESULT = std::int32_t;
using DISPID = std::int32_t;

// Keeps the 32 bits and reads them as signed: 0x80004005 becomes -2147467259, which failed reports
// as a failure.
constexpr HRESULT hr(std::uint32_t v) {
  return static_cast<HRESULT>(v);
}

inline constexpr HRESULT S_OK = 0;
inline constexpr HRESULT S_FALSE = 1;
inline constexpr HRESULT E_NOTIMPL = hr(0x80004001);
inline constexpr HRESULT E_NOINTERFACE = hr(0x80004002);
inline constexpr HRESULT E_POINTER = hr(0x80004003);
inline constexpr HRESULT E_FAIL = hr(0x80004005);
inline constexpr HRESULT E_INVALIDARG = hr(0x80070057);
inline constexpr HRESULT DISP_E_MEMBERNOTFOUND = hr(0x80020003);
inline constexpr HRESULT DISP_E_TYPEMISMATCH = hr(0x80020005);
inline constexpr HRESULT DISP_E_UNKNOWNNAME = hr(0x80020006);
inline constexpr HRESULT DISP_E_EXCEPTION = hr(0x80020009);
inline constexpr HRESULT DISP_E_OVERFLOW = hr(0x8002000A);
inline constexpr HRESULT DISP_E_BADPARAMCOUNT = hr(0x8002000E);
inline constexpr HRESULT CLASS_E_CLASSNOTAVAILABLE = hr(0x80040111);
inline constexpr HRESULT REGDB_E_CLASSNOTREG = hr(0x80040154);
inline constexpr HRESULT SELFREG_E_TYPELIB = hr(0x80040200);
inline constexpr HRESULT SELFREG_E_CLASS = hr(0x80040201);
inline constexpr HRESULT CO_E_CLASSSTRING = hr(0x800401F3);
inline constexpr HRESULT CO_E_DLLNOTFOUND = hr(0x800401F8);
inline constexpr HRESULT CO_E_ERRORINDLL = hr(0x800401F9);

// S_FALSE is 1 and passes, so a caller that needs a plain S_OK has to compare with it.
constexpr bool succeeded(HRESULT h) {
  return h >= 0;
}
constexpr bool failed(HRESULT h) {
  return h < 0;
}

}  // namespace automation
