/*
 * Hands parent and flags to QWidget; the MessageTarget base is default-constructed.
 */
#include "platform/widgets/window.h"

namespace platform {

Window::Window(QWidget* parent, Qt::WindowFlags flags) : QWidget(parent, flags) {}

}  // namespace platform
