#pragma once
// One component type of the component library, as placement needs it.

#include <QByteArray>
#include <QString>
#include <cstdint>

#include "platform/guid.h"

namespace project {

// The kind a library leaf carries while it is dragged.
inline constexpr char kLibraryDragKind[] = "VI_COMPONENTS";
// The format a library drag offers; its data is the entry index (the entry itself travels in the
// drag state).
inline constexpr char kLibraryDragMimeType[] = "application/x-stendor-vi-component";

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
  QByteArray icon;  // the image the component's module carries (PNG); empty: the default icon
};

// A component type dragged from the library towards a page.
struct LibraryDragState {
  bool active = false;    // a leaf is being dragged and no view has placed it yet
  bool dropping = false;  // a drop is on its way: the view places instead of selecting
  QString kind;           // kLibraryDragKind while active
  LibraryEntry entry;     // a copy of the dragged entry
};

// The current session's library drag.
LibraryDragState& libraryDragState();

}  // namespace project
