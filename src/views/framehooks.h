#pragma once
// What the views need of the main frame beyond its messages: the frame installs these; without a
// frame (tests, headless runs) each does nothing.

#include <functional>

#include "views/contextmenu.h"

namespace project {
class PageFrame;
}

namespace views {

struct FrameHooks {
  // The frame's page submenu as it stands (the page menu shows it without its first item).
  std::function<Menu()> pageSubmenu;
  // Whether a command of the frame's own is enabled now.
  std::function<bool(int command)> enabled;
  // The properties pane shows nothing (an interface switch leaves its records).
  std::function<void()> clearProperties;
  // A page made again at a place of the page table (undoing its close); null when none was made.
  std::function<project::PageFrame*(int index)> reopenPage;
};

void setFrameHooks(FrameHooks hooks);
const FrameHooks& frameHooks();

}  // namespace views
