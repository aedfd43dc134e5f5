#pragma once
// A widget that owns a window handle: the base of views, frames, controls and service windows.

#include <QWidget>

#include "platform/messagetarget.h"

namespace platform {

class Window : public QWidget, public MessageTarget {
  // For qobject_cast: finding the window of a widget walks its parents, and a cross-cast to
  // MessageTarget compares type names at every level.
  Q_OBJECT

 public:
  explicit Window(QWidget* parent = nullptr, Qt::WindowFlags flags = {});
  QObject* qobject() override { return this; }
};

}  // namespace platform
