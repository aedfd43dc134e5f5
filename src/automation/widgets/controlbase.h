#pragma once
// The base of every control a module creates: a child window with a dispatch table, a class id
// and events fired into the container's sink.

#include <vector>

#include "automation/control.h"
#include "automation/dispatchobject.h"
#include "platform/widgets/window.h"

namespace automation {

class ControlBase : public platform::Window, public DispatchObject, public IControl {
 public:
  ControlBase(const platform::Guid& clsid, const ControlCreateParams& params);
  ~ControlBase() override;

  // IControl
  platform::HWND window() const override { return handle(); }
  IDispatch* dispatch() override { return this; }
  platform::Guid classId() const override { return m_clsid; }
  void advise(IEventSink* sink) override { m_sink = sink; }
  void destroyControl() override;

  // Runs once right after construction, when the object is complete: 0 on success, -1 when the
  // control cannot be created (it is then destroyed again).
  virtual int onCreate() { return 0; }

  // The window handle of the container the control was created in.
  platform::HWND parentWindow() const { return m_parent; }

 protected:
  // Fires an event into the container; by-reference arguments come back written.
  void fireEvent(DISPID dispid, std::span<Variant> args);
  void fireEvent(DISPID dispid, std::vector<Variant> args);
  // Called once before the window goes away (the platform's close notification).
  virtual void onClose() {}

 private:
  platform::Guid m_clsid;
  platform::HWND m_parent = 0;
  IEventSink* m_sink = nullptr;
  bool m_closed = false;
};

// The class object of one control class: makes a T(clsid, params) per request.
template <class T>
class ControlFactory final : public IClassFactory {
 public:
  explicit ControlFactory(const platform::Guid& clsid) : m_clsid(clsid) {}
  HRESULT createControl(const ControlCreateParams& params, IControl** out) override {
    if (!out) return E_POINTER;
    auto* control = new T(m_clsid, params);
    if (control->onCreate() != 0) {
      control->destroyControl();
      return E_FAIL;
    }
    *out = control;
    return S_OK;
  }

 private:
  platform::Guid m_clsid;
};

}  // namespace automation
