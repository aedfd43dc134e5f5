#pragma once
// The main frame's window, for the messages the views send it.

#include "platform/wintypes.h"

namespace views {

void setMainFrameWindow(platform::HWND window);
platform::HWND mainFrameWindow();

}  // namespace views
