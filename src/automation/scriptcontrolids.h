#pragma once
// The script control's identity and member numbers: what its callers need, without the engine.

#include <cstdint>

#include "automation/hresult.h"

namespace script {

inline constexpr const char* kScriptControlClsid = "{0E59F1D5-1FBE-11D0-8FF2-00A0D10038BC}";
inline constexpr const char* kScriptControlInterface = "{0E59F1D3-1FBE-11D0-8FF2-00A0D10038BC}";
inline constexpr const char* kScriptControlProgId = "MSScriptControl.ScriptControl.1";

// The members, by dispid.
enum ScriptControlDispid : automation::DISPID {
  kDispidLanguage = 1500,
  kDispidState = 1501,
  kDispidError = 1506,
  kDispidAddCode = 2000,
  kDispidRun = 2003,
  kDispidAddObject = 2500,
  kDispidReset = 2501,
  // Not a member of the control scripts were written for: the steps one call may take.
  kDispidStepBudget = 2600,
};
enum ScriptErrorDispid : automation::DISPID {
  kDispidErrorNumber = 201,
  kDispidErrorSource = 202,
  kDispidErrorDescription = 203,
  kDispidErrorLine = 205,
  kDispidErrorColumn = 206,
  kDispidErrorText = 207,
  kDispidErrorClear = 208,
};

// State: code added and run only while connected (the running state).
enum ScriptControlState : std::int32_t { kInitialized = 0, kConnected = 1 };

}  // namespace script
