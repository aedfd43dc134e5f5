#pragma once
// Command 1034: the user gives a component a new identifier (its sHelpString) in an input box the
// main frame's script holder shows.

namespace views {

class CBasic;

// Asks with the current identifier proposed; an entered text (an empty one too) goes to the
// component of `record` and to its twin, and the record becomes the only selected one. A cancelled
// box, a busy or missing script holder change nothing. True when the identifier was set.
bool changeComponentIdentifier(CBasic& view, int record);

}  // namespace views
