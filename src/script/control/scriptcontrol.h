#pragma once
// The script control: the engine behind the dispatch interface that script holders drive (add
// code, run a named procedure with arguments, language, reset, state, the error object). It has
// no window: it shows nothing itself, its input and message boxes come from the ScriptUi.

#include "automation/control.h"
#include "automation/dispatchobject.h"
#include "script/engine.h"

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

class ScriptErrorObject final : public automation::DispatchObject {
 public:
  ScriptErrorObject();
  void set(const ScriptError& e) { m_error = e; }

 private:
  ScriptError m_error;
};

class ScriptControl final : public automation::DispatchObject, public automation::IControl {
 public:
  explicit ScriptControl(const platform::Guid& clsid);

  platform::HWND window() const override { return 0; }
  automation::IDispatch* dispatch() override { return this; }
  platform::Guid classId() const override { return m_clsid; }
  void advise(automation::IEventSink*) override {}
  void destroyControl() override;

 private:
  // The result of a call, with the error object brought up to date.
  automation::HRESULT report(automation::HRESULT h);
  automation::HRESULT requireReady();

  platform::Guid m_clsid;
  Engine m_engine;
  ScriptErrorObject m_errorObject;
  QString m_language;
  std::int32_t m_state = kInitialized;
};

}  // namespace script
