#include "automation/widgets/controlbase.h"

#include "platform/widgets/windowops.h"

namespace automation {

ControlBase::ControlBase(const platform::Guid& clsid, const ControlCreateParams& params)
    : platform::Window(platform::widgetFromHandle(params.parent)),
      m_clsid(clsid),
      m_parent(params.parent),
      m_sink(params.sink) {
  setControlId(params.controlId);
  // A child starts with no title: setting an empty one would only give every control Qt's
  // top-level extra data (some 350 bytes) and a title-change event.
  if (!params.windowName.isEmpty()) setWindowTitle(params.windowName);
  setGeometry(params.left, params.top, params.width, params.height);
  if (!params.enabled) setEnabled(false);
  setVisible(params.visible);
}

ControlBase::~ControlBase() = default;

void ControlBase::destroyControl() {
  if (!m_closed) {
    m_closed = true;
    onClose();
  }
  m_sink = nullptr;
  delete this;
}

void ControlBase::fireEvent(DISPID dispid, std::span<Variant> args) {
  if (m_sink) m_sink->onControlEvent(controlId(), dispid, args);
}

void ControlBase::fireEvent(DISPID dispid, std::vector<Variant> args) {
  fireEvent(dispid, std::span<Variant>(args));
}

}  // namespace automation
