#pragma once
// What the host tells components about links and channels: the announcement when a link is made,
// the disconnect notices when one goes away, the channel-list refresh of channel consumers, and
// the start passes.

#include <vector>

#include "platform/wintypes.h"

namespace project {
class CCommon;
}

namespace runtime {

// Both ends of a new link hear of each other, on all four window pairs of the twins.
void AnnounceLink(project::CCommon& common, int linkIndex);
// A link is being deleted: every window pair of its two ends is told (eight posts at most).
void NotifyLinkRemoved(project::CCommon& common, int linkIndex);
// A component was destroyed: the surviving end of a link that named it is told.
void NotifySurvivingEnd(project::CCommon& common, int linkIndex, platform::HWND destroyedWindow);

// The registered channel consumers (event 119), in registration order; duplicates allowed.
std::vector<platform::HWND>& channelConsumers();
void registerChannelConsumer(int mode, platform::HWND window);
// Refreshes one component's channel list from the data server.
void RefreshChannels(project::CCommon& common, platform::HWND window);
// Every registered consumer whose window still exists, in list order.
void RefreshAllChannelConsumers(project::CCommon& common);

}  // namespace runtime
