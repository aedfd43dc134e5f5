#include "automation/controlsite.h"

#include "automation/classregistry.h"
#include "platform/messagetarget.h"

namespace automation {

ControlSite::~ControlSite() {
  destroy();
}

HRESULT ControlSite::create(const platform::Guid& clsid, const ControlCreateParams& params) {
  IClassFactory* factory = nullptr;
  HRESULT h = classes::getClassObject(clsid, &factory);
  if (failed(h)) return h;
  IControl* control = nullptr;
  h = factory->createControl(params, &control);
  if (failed(h) || !control) return failed(h) ? h : E_FAIL;
  m_control = control;
  m_window = control->window();
  return S_OK;
}

// The window handle is never reused, so a handle that is no longer a window proves the control
// object is gone and must not be touched.
bool ControlSite::isLive() const {
  return m_control && platform::isWindow(m_window);
}

IDispatch* ControlSite::dispatch() const {
  return isLive() ? m_control->dispatch() : nullptr;
}

IControl* ControlSite::control() const {
  return isLive() ? m_control : nullptr;
}

platform::Guid ControlSite::classId() const {
  return isLive() ? m_control->classId() : platform::Guid{};
}

void ControlSite::advise(IEventSink* sink) {
  if (isLive()) m_control->advise(sink);
}

void ControlSite::destroy() {
  if (isLive()) m_control->destroyControl();
  m_control = nullptr;
}

}  // namespace automation
