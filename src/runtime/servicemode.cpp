/*
 * Spreads one on/off switch in two steps: a message posted to the window of each record with a
 * live control, then direct calls to six unit controls.
 */
#include "runtime/servicemode.h"

#include "automation/dispatchcall.h"
#include "platform/messages.h"
#include "platform/usermessages.h"
#include "project/common.h"
#include "runtime/hostservices.h"
#include "runtime/serverlists.h"
#include "runtime/unitlists.h"

namespace runtime {

void SwitchServiceMode(const project::CCommon& common, bool on) {
  const platform::WPARAM value = on ? 1 : 0;
  // Posting only queues the message, so components may react after the units have been called.
  for (int i = 0; i < common.recordCount(); ++i)
    if (common.record(i).hasLiveControl())
      platform::postMessage(common.record(i).controlWindow(), platform::kMsgServiceMode, value,
                            static_cast<platform::LPARAM>(value));
  HostServices* services = hostServices();
  // Without host services the component windows have still been told.
  if (!services) return;
  using automation::Variant;
  auto call = [&](int unitId, automation::DISPID member, Variant argument) {
    // The services answer whether or not their programs run; the answers mean nothing here.
    automation::invokeMethod(services->unit(unitId), member, {argument});
  };
  const Variant flag = Variant::i4(on ? 1 : 0);
  call(kDcVoltmeterUnit, 3, flag);
  call(kAcVoltmeterUnit, 3, flag);
  call(kVibrometerUnit, 12, flag);
  call(kFilterServerUnit, 12, flag);
  call(kFormulaServerUnit, 12, flag);
  // This unit takes a boolean, unlike the integer flag of the others.
  call(kSyncUnit, 3, Variant::boolean(on));
}

}  // namespace runtime
