#pragma once
// The OPC requests of event 130, split into their items, kept for the OPC client to take over.

#include <QString>
#include <QStringList>
#include <cstdint>
#include <deque>
#include <span>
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

// Splits an OPC ';'-list. The ';' inside a NodeId text ("ns=1;s=Device1.Temperature") does not
// separate: an "ns=<n>" (or "nsu=<uri>") entry takes the identifier entry after it (i=, s=, g=,
// b=) back.
QStringList splitOpcList(const QString& text, Qt::SplitBehavior behavior);

// Event 130's arguments (value, flag, servers, items, hosts as ';'-lists) as single requests: a
// list as long as the longest gives one entry per request, a shorter one its first entry to all.
std::vector<OpcRequest> splitOpcRequest(std::span<const automation::Variant> args);

// Keeps a request for the OPC client to take over (the oldest go past the bound).
void recordOpcRequest(OpcRequest request);

// The requests not yet taken over, oldest first.
std::deque<OpcRequest>& recordedOpcRequests();
// Hands the waiting requests to the OPC client and empties the list.
std::vector<OpcRequest> takeOpcRequests();

}  // namespace runtime
