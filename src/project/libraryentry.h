#pragma once
// One component type of the component library, as placement needs it.

#include <QString>
#include <cstdint>

#include "platform/guid.h"

namespace project {

struct LibraryEntry {
  bool inOperate = false;  // can be placed in the operator interface
  bool inDesign = false;   // is shown in the design interface
  std::int32_t index = 0;
  std::int32_t group = 0;
  QString name;
  QString groupName;
  QString progId;
  QString help;
  platform::Guid clsid;
};

// A component type dragged from the library towards a page.
struct LibraryDragState {
  bool dropping = false;  // a drop is on its way: the view places instead of selecting
};

// The current session's library drag.
LibraryDragState& libraryDragState();

}  // namespace project
