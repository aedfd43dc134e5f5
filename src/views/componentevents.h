#pragma once
// The host's answers to component events (dispids 101 … 182), for both page views.

#include <span>

#include "automation/variant.h"

namespace views {

class CBasic;

// An OPC request of event 130, split into its items (the OPC client takes them over).
struct OpcRequest {
  automation::Variant value;
  std::uint8_t flag = 0;
  QString serverProgId, itemId, hostName;
};
std::vector<OpcRequest>& recordedOpcRequests();

// Handles one event of the control with record index `record` fired into view `view`.
void handleComponentEvent(CBasic& view, int record, automation::DISPID dispid,
                          std::span<automation::Variant> args);

}  // namespace views
