/*
 * The three link notices have empty bodies, so calling them changes nothing.
 */
#include "views/linkprotocol.h"

namespace views {

void AnnounceLink(int) {}
void NotifyLinkRemoved(int) {}
void NotifySurvivingEnd(int, unsigned) {}

}  // namespace views
