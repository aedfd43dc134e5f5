#pragma once
// A widget that owns a window handle: the base of views, frames, controls and service windows.

#include <QWidget>

#include "platform/messagetarget.h"

namespace platform {

class Window : public QWidget, public MessageTarget {
 public:
  explicit Window(QWidget* parent = nullptr, Qt::WindowFlags flags = {});
  QObject* qobject() override { return this; }
};

}  // namespace platform
