#pragma once
// The host's window object for one hosted control: creates it from its class, keeps its window
// handle and dispatch interface, routes its events to the container and destroys it.

#include <memory>

#include "automation/control.h"

namespace automation {

class ControlSite {
 public:
  ControlSite() = default;
  ~ControlSite();
  ControlSite(const ControlSite&) = delete;
  ControlSite& operator=(const ControlSite&) = delete;

  // Creates the control; on failure the site stays without a window and the code says why.
  HRESULT create(const platform::Guid& clsid, const ControlCreateParams& params);

  // The window handle, 0 when the control was never created.
  platform::HWND window() const { return m_window; }
  // True while the control's window exists (it may be destroyed with its parent view).
  bool isLive() const;
  // Null unless live.
  IDispatch* dispatch() const;
  IControl* control() const;
  platform::Guid classId() const;

  void advise(IEventSink* sink);
  // Destroys the control window if it still exists.
  void destroy();

 private:
  IControl* m_control = nullptr;
  platform::HWND m_window = 0;
};

}  // namespace automation
