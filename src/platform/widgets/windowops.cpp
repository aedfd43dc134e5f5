/*
 * Gives window-system style calls over Qt widgets. Nearly every call first resolves its handle
 * through widgetFromHandle, and the parent queries climb the widget tree with handleOfWidget.
 * Nothing is cached, so each call sees the target as it is at that moment.
 */
#include "platform/widgets/windowops.h"

#include <QWidget>

#include "platform/messagetarget.h"
#include "platform/widgets/window.h"

namespace platform {

QWidget* widgetFromHandle(HWND handle) {
  MessageTarget* target = targetFromHandle(handle);
  // A target whose object is not a widget gives null here too.
  return target ? qobject_cast<QWidget*>(target->qobject()) : nullptr;
}

HWND handleOfWidget(const QWidget* widget) {
  // Plain widgets in between have no handle and are skipped.
  for (const QWidget* w = widget; w; w = w->parentWidget())
    if (auto* t = qobject_cast<const Window*>(w)) return t->handle();
  return 0;
}

HWND getParent(HWND handle) {
  QWidget* w = widgetFromHandle(handle);
  return w ? handleOfWidget(w->parentWidget()) : 0;
}

bool isChild(HWND parent, HWND handle) {
  if (parent == 0) return false;
  // The walk starts at the parent, so a window is not its own child.
  for (HWND h = getParent(handle); h; h = getParent(h))
    if (h == parent) return true;
  return false;
}

int getDlgCtrlID(HWND handle) {
  // The id comes from the message target, so no widget is needed.
  MessageTarget* target = targetFromHandle(handle);
  return target ? target->controlId() : 0;
}

bool showWindow(HWND handle, bool show) {
  QWidget* w = widgetFromHandle(handle);
  if (!w) return false;
  // isHidden is the widget's own state: one shown inside a hidden parent still counts as visible.
  const bool wasVisible = !w->isHidden();
  w->setVisible(show);
  return wasVisible;
}

bool isWindowVisible(HWND handle) {
  QWidget* w = widgetFromHandle(handle);
  return w && !w->isHidden();
}

bool enableWindow(HWND handle, bool enable) {
  QWidget* w = widgetFromHandle(handle);
  if (!w) return false;
  w->setEnabled(enable);
  return true;
}

bool isWindowEnabled(HWND handle) {
  QWidget* w = widgetFromHandle(handle);
  // Unlike the visibility test, this is also false when an ancestor is disabled.
  return w && w->isEnabled();
}

bool moveWindow(HWND handle, int x, int y, int width, int height, bool repaint) {
  QWidget* w = widgetFromHandle(handle);
  if (!w) return false;
  // Negative sizes become 0.
  w->setGeometry(x, y, width < 0 ? 0 : width, height < 0 ? 0 : height);
  if (repaint) w->update();
  return true;
}

QRect windowRect(HWND handle) {
  QWidget* w = widgetFromHandle(handle);
  return w ? w->geometry() : QRect();
}

bool bringWindowToTop(HWND handle) {
  QWidget* w = widgetFromHandle(handle);
  if (!w) return false;
  w->raise();
  return true;
}

}  // namespace platform
