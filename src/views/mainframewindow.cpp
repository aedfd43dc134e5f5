/*
 * Holds one window handle for the whole program; it reads 0 until set.
 */
#include "views/mainframewindow.h"

namespace views {
namespace {
platform::HWND g_mainFrame = 0;
}

void setMainFrameWindow(platform::HWND window) {
  g_mainFrame = window;
}
platform::HWND mainFrameWindow() {
  return g_mainFrame;
}

}  // namespace views
