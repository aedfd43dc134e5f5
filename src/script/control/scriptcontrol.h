#pragma once
// The script control: the engine behind the dispatch interface that script holders drive (add
// code, run a named procedure with arguments, language, reset, state, the error object). It has
// no window: it shows nothing itself, its input and message boxes come from the ScriptUi.

#include "automation/control.h"
#include "automation/dispatchobject.h"
#include "automation/scriptcontrolids.h"
#include "script/engine.h"

namespace script {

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
