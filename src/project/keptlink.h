#pragma once
// A ConnectionLink element read from a file whose ends include a component kept for a missing
// module. The runtime never sees it (the kept component has no control to carry values); the
// writer writes it back as it was read while both its ends are still in the project.

#include <cstdint>
#include <functional>
#include <memory>

#include "platform/guid.h"

namespace project {

struct XmlElement;

struct KeptLink {
  std::shared_ptr<const XmlElement> element;
  platform::Guid firstHostGuid, secondHostGuid;
  std::int32_t firstContNum = 0, secondContNum = 0;

  // What makes two links the same, as for links in the table: hosts and contacts.
  bool sameEnds(const KeptLink& o) const {
    return firstHostGuid == o.firstHostGuid && secondHostGuid == o.secondHostGuid &&
           firstContNum == o.firstContNum && secondContNum == o.secondContNum;
  }
};

struct KeptLinkEndsHash {
  std::size_t operator()(const KeptLink& l) const noexcept {
    const std::hash<platform::Guid> h;
    return h(l.firstHostGuid) ^ (h(l.secondHostGuid) * 31) ^
           (static_cast<std::size_t>(static_cast<std::uint32_t>(l.firstContNum)) << 7) ^
           static_cast<std::uint32_t>(l.secondContNum);
  }
};
struct KeptLinkEndsEqual {
  bool operator()(const KeptLink& a, const KeptLink& b) const { return a.sameEnds(b); }
};

}  // namespace project
