// The channel and device lists the host pushes, and their comparison one second after the last
// push.

#include <set>
#include <tuple>
#include <unordered_set>

#include "component_base/qovbasicole.h"
#include "platform/messages.h"

namespace component_base {

namespace {

std::unordered_set<std::int32_t> identifiersOf(const std::vector<chanInfoS>& channels) {
  std::unordered_set<std::int32_t> ids;
  ids.reserve(channels.size());
  for (const chanInfoS& c : channels) ids.insert(c.identifier);
  return ids;
}

// The channels of `from` whose identifier occurs in no channel of `other`, in `from` order.
std::vector<chanInfoS> channelsMissingFrom(const std::vector<chanInfoS>& from,
                                           const std::vector<chanInfoS>& other) {
  const std::unordered_set<std::int32_t> present = identifiersOf(other);
  std::vector<chanInfoS> missing;
  for (const chanInfoS& c : from)
    if (!present.count(c.identifier)) missing.push_back(c);
  return missing;
}

// The devices of `from` with no equal device (all three values) in `other`, in `from` order.
std::vector<deviceInfoS> devicesMissingFrom(const std::vector<deviceInfoS>& from,
                                            const std::vector<deviceInfoS>& other) {
  using Key = std::tuple<std::int32_t, std::int32_t, std::int32_t>;
  std::set<Key> present;
  for (const deviceInfoS& d : other) present.emplace(d.valueA, d.valueB, d.deviceNumber);
  std::vector<deviceInfoS> missing;
  for (const deviceInfoS& d : from)
    if (!present.count(Key{d.valueA, d.valueB, d.deviceNumber})) missing.push_back(d);
  return missing;
}

}  // namespace

ChannelLists& CQovBasicOle::channelLists() {
  if (!m_channelLists) m_channelLists = std::make_unique<ChannelLists>();
  return *m_channelLists;
}

std::int32_t CQovBasicOle::removeAllChannels() {
  if (!m_channelLists) return 0;
  m_channelLists->newChannels.clear();
  m_channelLists->newDevices.clear();
  return 0;
}

std::int32_t CQovBasicOle::fillChannels(std::int32_t identifier, const QString& name,
                                        const QString& secondText, float firstValue,
                                        float secondValue, std::int32_t channelInteger) {
  channelLists().newChannels.push_back(
      {name, identifier, firstValue, secondText, secondValue, channelInteger});
  return 0;
}

std::int32_t CQovBasicOle::fillDevices(std::int32_t valueA, std::int32_t valueB,
                                       std::int32_t deviceNumber) {
  channelLists().newDevices.push_back({valueA, valueB, deviceNumber});
  return 0;
}

void CQovBasicOle::applyChannels() {
  // Restarted by every push: the host pushes in bursts, and one comparison follows the last one.
  platform::setTimer(handle(), kChannelTimer, kChannelTimerMs, platform::TimerMode::SingleShot);
}

QString CQovBasicOle::ChannelNameById(double id) {
  if (m_channelLists)
    for (const chanInfoS& c : m_channelLists->newChannels)
      if (c.identifier == id) return c.name;
  return QStringLiteral("-.-");
}

void CQovBasicOle::OnChannelTimer() {
  // Stopped first: a hook that pushes again starts a comparison of its own.
  platform::killTimer(handle(), kChannelTimer);
  ChannelLists& l = channelLists();
  // A list of the same length counts as unchanged (its previous copy stays as it is).
  if (l.newChannels.size() == l.previousChannels.size()) {
    OnChannelsAdded();
  } else {
    l.removedChannels.clear();
    l.addedChannels.clear();
    if (l.newChannels.size() < l.previousChannels.size()) {
      l.removedChannels = channelsMissingFrom(l.previousChannels, l.newChannels);
      OnChannelsRemoved();
    } else {
      l.addedChannels = channelsMissingFrom(l.newChannels, l.previousChannels);
      OnChannelsAdded();
    }
    l.previousChannels = l.newChannels;
  }

  if (l.newDevices.size() == l.previousDevices.size()) {
    platform::postMessage(handle(), kMsgDevicesAdded, 0, 0);
    return;
  }
  l.removedDevices.clear();
  l.addedDevices.clear();
  if (l.newDevices.size() < l.previousDevices.size()) {
    l.removedDevices = devicesMissingFrom(l.previousDevices, l.newDevices);
    platform::postMessage(handle(), kMsgDevicesRemoved, 0, 0);
  } else {
    l.addedDevices = devicesMissingFrom(l.newDevices, l.previousDevices);
    platform::postMessage(handle(), kMsgDevicesAdded, 0, 0);
  }
  l.previousDevices = l.newDevices;
}

}  // namespace component_base
