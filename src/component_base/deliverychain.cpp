#include "component_base/deliverychain.h"

#include <array>

namespace component_base {

namespace {

// Everything runs on the user-interface thread: one chain per process, shared by every module.
std::array<platform::HWND, kMaxDeliveryDepth> g_chain{};
int g_depth = 0;
std::int64_t g_deliveries = 0;  // since the chain was last empty
bool g_cutReported = false;

}  // namespace

DeliveryScope::DeliveryScope(platform::HWND sender) {
  if (g_depth >= kMaxDeliveryDepth) return;
  if (g_depth == 0) g_deliveries = 0;
  g_chain[static_cast<std::size_t>(g_depth++)] = sender;
  m_entered = true;
}

DeliveryScope::~DeliveryScope() {
  if (m_entered) --g_depth;
}

bool DeliveryScope::admits(platform::HWND partner) const {
  if (!m_entered || ++g_deliveries > kMaxChainDeliveries) return false;
  for (int i = 0; i < g_depth; ++i)
    if (g_chain[static_cast<std::size_t>(i)] == partner) return false;
  return true;
}

bool DeliveryScope::firstCutOfRun() {
  if (g_cutReported) return false;
  g_cutReported = true;
  return true;
}

void DeliveryScope::newRun() {
  g_cutReported = false;
}

}  // namespace component_base
