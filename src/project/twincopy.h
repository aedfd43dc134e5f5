#pragma once
// Copying the shared properties of a view's components to their twins in the page's other
// interface: Caption, sHelpString, IsVisibleAtRunTime and the typed custom properties (never the
// geometry), so both interfaces show the same component after a switch.

namespace project {

class PageView;

// For every record hosted by `view` that is not a link and has a twin with the same GUID and
// ProgID. A put the twin refuses shows "%s, Свойство не поддерживается: …" and the copy goes on.
void CopyPropertiesToTwins(const PageView& view);

}  // namespace project
