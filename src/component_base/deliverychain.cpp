/*
 * Holds the delivery chain shared by the whole process and limits the reporting of cut deliveries
 * to one per run.
 */
#include "component_base/deliverychain.h"

namespace component_base {

DeliveryChainState g_deliveryChain;

bool DeliveryScope::firstCutOfRun() {
  if (g_deliveryChain.cutReported) return false;
  g_deliveryChain.cutReported = true;
  return true;
}

void DeliveryScope::newRun() {
  g_deliveryChain.cutReported = false;
}

}  // namespace component_base
