#pragma once
// The OPC requests of event 130, split into their items, kept for the OPC client to take over.

#include <QString>
#include <cstdint>
#include <deque>
#include <vector>

#include "automation/variant.h"

namespace runtime {

struct OpcRequest {
  automation::Variant value;
  std::uint8_t flag = 0;
  QString serverProgId, itemId, hostName;
};

// Only the newest requests wait: a component that keeps asking cannot grow the list unbounded.
inline constexpr std::size_t kMaxPendingOpcRequests = 10000;

// The requests not yet taken over, oldest first.
std::deque<OpcRequest>& recordedOpcRequests();
// Hands the waiting requests to the OPC client and empties the list.
std::vector<OpcRequest> takeOpcRequests();

}  // namespace runtime
