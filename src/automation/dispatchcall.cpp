/*
 * Wraps IDispatch::invoke for callers that want typed values. Conversions go through local
 * variants, and a null interface yields E_POINTER, which the two shorthands at the end turn into
 * their fallback.
 */
#include "automation/dispatchcall.h"

namespace automation {

HRESULT getProperty(IDispatch* disp, DISPID dispid, VARTYPE vt, Variant& out) {
  if (!disp) return E_POINTER;
  Variant raw;
  HRESULT h = disp->invoke(dispid, InvokeKind::PropertyGet, {}, &raw);
  if (failed(h)) return h;
  Variant converted;
  // Converts what the member returned, so a failed conversion is reported like a failed call.
  h = raw.changeType(vt, converted);
  if (succeeded(h)) out = converted;
  return h;
}

HRESULT putProperty(IDispatch* disp, DISPID dispid, const Variant& value) {
  if (!disp) return E_POINTER;
  // invoke takes a mutable span, so the const value is copied first.
  Variant arg = value;
  return disp->invoke(dispid, InvokeKind::PropertyPut, std::span<Variant>(&arg, 1), nullptr);
}

HRESULT putProperty(IDispatch* disp, DISPID dispid, VARTYPE vt, const Variant& value) {
  Variant converted;
  const HRESULT h = value.changeType(vt, converted);
  return failed(h) ? h : putProperty(disp, dispid, converted);
}

HRESULT invokeMethod(IDispatch* disp, DISPID dispid, std::vector<Variant>& args, Variant* result) {
  if (!disp) return E_POINTER;
  Variant r;
  // The caller's own vector is passed, so by-reference arguments reach the member directly.
  const HRESULT h = disp->invoke(dispid, InvokeKind::Method, args, &r);
  if (succeeded(h) && result) *result = r;
  return h;
}

HRESULT invokeMethod(IDispatch* disp, DISPID dispid, std::initializer_list<Variant> args,
                     Variant* result) {
  // Elements of an initializer list are const; the copy gives invoke writable ones.
  std::vector<Variant> list(args);
  return invokeMethod(disp, dispid, list, result);
}

std::int32_t getIntProperty(IDispatch* disp, DISPID dispid, std::int32_t fallback) {
  Variant v;
  return succeeded(getProperty(disp, dispid, VT_I4, v)) ? v.toInt() : fallback;
}

QString getTextProperty(IDispatch* disp, DISPID dispid, const QString& fallback) {
  Variant v;
  return succeeded(getProperty(disp, dispid, VT_BSTR, v)) ? v.toText() : fallback;
}

}  // namespace automation
