#pragma once
// The records a component keeps of itself: its contacts, its announced link ends, its script
// objects, and what its module keeps for all of them (the window list, the shared type
// information).

#include <QString>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "automation/typeinfo.h"
#include "platform/guid.h"
#include "platform/wintypes.h"

namespace automation {
class IDispatch;
}

namespace component_base {

class CQovBasicOle;

// One declared contact of the component, in declaration order (number = position + 1).
struct ContactDescriptor {
  float x = 0;  // along the block's width, 0 left … 1 right
  float y = 0;  // along the block's height, 0 top … 1 bottom
  std::int32_t side = 0;
  std::uint8_t connected = 0;
  std::int32_t number = 0;
  QString name;
  QString hint;
  std::int32_t type = 0;
  std::uint8_t flagA = 0, flagB = 0;
  std::int32_t marker = 65535;
  std::int32_t valueKind = 0;  // 0 integer, 1 real, 4 text: how GetUncertainData answers
  std::uint8_t crossesFrames = 0;
  float lastReal = 0;
  double lastDouble = 0;
  std::int32_t lastInteger = 0;
  QString lastText;
  QString companionText;
  std::uint8_t hasValue = 0;
};

// One announced link end.
struct PartnerLink {
  platform::HWND partnerWindow = 0;
  automation::IDispatch* partnerDispatch = nullptr;  // null when the host gave none
  std::int32_t ownContact = 0;
  std::int32_t partnerContact = 0;
  // The partner's dispatch as a component of this base, when it is one: deliveries then call its
  // RefreshData directly instead of packing the arguments for Invoke.
  CQovBasicOle* partnerComponent = nullptr;
};

// A script object: a named dispatch interface (a partner, or a child window's control).
struct libInfoS {
  QString name;
  automation::IDispatch* dispatch = nullptr;
  platform::HWND window = 0;
};

// One measurement channel, as the host passes it to fillChannels.
struct chanInfoS {
  QString name;
  std::int32_t identifier = 0;  // the upper 16 bits are the device number
  float firstValue = 1.0f;
  QString secondText;
  float secondValue = 0.1f;
  std::int32_t channelInteger = 0;
};

// One device of the data server.
struct deviceInfoS {
  std::int32_t valueA = 0;
  std::int32_t valueB = 0;
  std::int32_t deviceNumber = 0;  // a channel identifier shifted right by 16 bits
  friend bool operator==(const deviceInfoS&, const deviceInfoS&) = default;
};

struct tempChanInfoS {
  std::int32_t value = 0;
  QString text;
};

// A component's channel and device lists: the new ones as the host fills them, the previous ones
// as of the last comparison that found a different length, and that comparison's removed and added
// entries. Most components never receive a list: they hold none until the host pushes one.
struct ChannelLists {
  std::vector<chanInfoS> newChannels, previousChannels, removedChannels, addedChannels;
  std::vector<deviceInfoS> newDevices, previousDevices, removedDevices, addedDevices;
  // Kept for derived components; the base never fills it.
  std::vector<tempChanInfoS> tempChannels;
};

// One entry of the module-wide window list.
struct classInformationS {
  std::int32_t window = 0;
  std::int32_t index = 0;
};

// What one component module keeps for all of its components (each module has its own).
struct ComponentModuleState {
  std::vector<classInformationS> windows;
  // The full type information of each class (own members, then the standard interface), built
  // when first asked for and shared by all its components.
  std::unordered_map<platform::Guid, std::unique_ptr<const automation::TypeInfo>> typeInfos;
};

}  // namespace component_base
