#pragma once
// What a component module creates: a control (a child window with a dispatch interface and
// events) and the class object that makes controls of one class.

#include <QString>
#include <span>

#include "automation/dispatch.h"
#include "platform/guid.h"
#include "platform/wintypes.h"

namespace automation {

// The container side of a control's events. Fired synchronously; the handler may call back into
// the control, and may write by-reference arguments.
class IEventSink {
 public:
  virtual void onControlEvent(int controlId, DISPID dispid, std::span<Variant> args) = 0;

 protected:
  ~IEventSink() = default;
};

class IControl {
 public:
  virtual platform::HWND window() const = 0;
  virtual IDispatch* dispatch() = 0;
  // The class the control was made from (what persistence asks for).
  virtual platform::Guid classId() const = 0;
  // The one container sink that receives the control's events; null stops them.
  virtual void advise(IEventSink* sink) = 0;
  // Closes the control and destroys its window; the object is gone afterwards.
  virtual void destroyControl() = 0;

 protected:
  ~IControl() = default;
};

struct ControlCreateParams {
  platform::HWND parent = 0;
  // Subscribed before the control is created, so events fired during creation arrive.
  IEventSink* sink = nullptr;
  int controlId = 0;
  QString windowName;
  bool visible = true;
  // A control made disabled is disabled before it builds its children: disabling a finished
  // control walks every child again.
  bool enabled = true;
  int left = 0, top = 0, width = 0, height = 0;
};

class IClassFactory {
 public:
  // Creates a control of the factory's class as a child window of params.parent.
  virtual HRESULT createControl(const ControlCreateParams& params, IControl** out) = 0;

 protected:
  ~IClassFactory() = default;
};

}  // namespace automation
