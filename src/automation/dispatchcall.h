#pragma once
// Calling a dispatch interface: property get and put with an explicit type, methods with typed
// arguments. Every helper returns the member's result code and leaves outputs untouched on failure.

#include <initializer_list>
#include <vector>

#include "automation/dispatch.h"

namespace automation {

HRESULT getProperty(IDispatch* disp, DISPID dispid, VARTYPE vt, Variant& out);
HRESULT putProperty(IDispatch* disp, DISPID dispid, const Variant& value);
// Converts value to vt first, as a typed put does.
HRESULT putProperty(IDispatch* disp, DISPID dispid, VARTYPE vt, const Variant& value);
HRESULT invokeMethod(IDispatch* disp, DISPID dispid, std::vector<Variant>& args,
                     Variant* result = nullptr);
HRESULT invokeMethod(IDispatch* disp, DISPID dispid, std::initializer_list<Variant> args,
                     Variant* result = nullptr);

// Shorthands for the common cases; they return the fallback when the call fails.
std::int32_t getIntProperty(IDispatch* disp, DISPID dispid, std::int32_t fallback = 0);
QString getTextProperty(IDispatch* disp, DISPID dispid, const QString& fallback = {});

}  // namespace automation
