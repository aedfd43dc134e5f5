#pragma once
// Link ends the host has silenced for a while: a replay feeds some contacts from a recording, and
// the links into (or out of) them must not carry live values meanwhile. A delivery from window
// `from` at its contact to window `to` at its contact is left out while that pair is muted; the
// host's own deliveries do not pass here. The table lives in the automation library, so every
// module of the process shares it. User-interface thread only (deliveries run there).

#include <cstdint>

#include "platform/wintypes.h"

namespace automation {

void muteLink(platform::HWND from, std::int32_t fromContact, platform::HWND to,
              std::int32_t toContact);
void unmuteAllLinks();
// Costs one test of a flag while nothing is muted (every delivery asks).
bool isLinkMuted(platform::HWND from, std::int32_t fromContact, platform::HWND to,
                 std::int32_t toContact);

}  // namespace automation
