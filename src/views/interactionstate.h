#pragma once
// The interaction state shared by every page view of the program.

namespace views {

struct InteractionState {
  bool dragging = false;
  bool moving = false;
  bool resizing = false;
  int handle = 0;  // the grabbed group-box handle, 2 … 9
  bool rubberBand = false;
  bool panning = false;
  bool snapToGrid = false;
};

InteractionState& interactionState();

}  // namespace views
