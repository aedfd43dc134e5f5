#pragma once
// The editors that need lists of the other components: before an assistant, a script or an
// external-connection component opens its own editor, the host fills its list through member 1.

namespace views {

// Fills the list of record `record` when its type needs one; other types are left alone.
void prepareListEditor(int record);

}  // namespace views
