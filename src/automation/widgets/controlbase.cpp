#include "automation/widgets/controlbase.h"

#include <QAccessible>

#include "platform/widgets/windowops.h"

namespace automation {

// setEnabled(false) also makes Qt build and cache an accessibility interface for the control to
// announce the change, even with no screen reader listening: most of what a disabled control
// costs. A control being constructed has no children, focus or screen yet, so with no reader the
// disabled state is all there is to set (a later setEnabled works as usual).
namespace {
void startDisabled(QWidget& control) {
  if (QAccessible::isActive()) {
    control.setEnabled(false);
    return;
  }
  control.setAttribute(Qt::WA_ForceDisabled);
  control.setAttribute(Qt::WA_Disabled);
}
}  // namespace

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
  if (!params.enabled) startDisabled(*this);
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
