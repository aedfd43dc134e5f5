#pragma once
// A ConnectionLink element read from a file whose ends include a component kept for a missing
// module. The runtime never sees it (the kept component has no control to carry values); the
// writer writes it back as it was read while both its ends are still in the project.

#include <cstdint>
#include <memory>

#include "platform/guid.h"

namespace project {

struct XmlElement;

struct KeptLink {
  std::shared_ptr<const XmlElement> element;
  platform::Guid firstHostGuid, secondHostGuid;
  std::int32_t firstContNum = 0, secondContNum = 0;
};

}  // namespace project
