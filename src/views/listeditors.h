#pragma once
// The editors that need lists of the other components: before an assistant, a script or an
// external-connection component opens its own editor, the host fills its list through member 1.

namespace project {
class CCommon;
}

namespace views {

// Fills the list of record `record` when its type needs one; other types are left alone.
void prepareListEditor(project::CCommon& common, int record);

}  // namespace views
