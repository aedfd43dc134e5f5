#pragma once
// The one pending link of a session, shared by every design view.

#include <cstdint>

namespace project {

struct LinkDragState {
  bool active = false;   // a link follows the mouse
  int pendingLink = -1;  // table index of the pending link record
  std::int32_t firstType = 0;
  std::int32_t secondType = 0;
  std::int32_t firstContact = 0;  // the contact number a file link was begun with
};

// The current session's drag state.
LinkDragState& linkDragState();

}  // namespace project
