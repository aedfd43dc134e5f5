#pragma once
// What the host tells components about links: the announcement when a link is made and the
// disconnect notices when one goes away. The link-protocol work fills these in; the link rules
// call them at the points where the components must hear of it.

namespace views {

// Both ends of a new link hear of each other.
void AnnounceLink(int linkIndex);
// A link is being deleted: every window pair of its two ends is told.
void NotifyLinkRemoved(int linkIndex);
// A component was destroyed: the surviving end of a link that named it is told.
void NotifySurvivingEnd(int linkIndex, unsigned destroyedWindow);

}  // namespace views
