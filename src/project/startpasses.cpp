#include "project/startpasses.h"

#include "automation/dispatchcall.h"
#include "automation/standarddispids.h"
#include "platform/messagetarget.h"
#include "project/common.h"
#include "project/projecthost.h"
#include "project/projectstate.h"
#include "project/session.h"

namespace project {

using namespace automation;

void RunStartPasses(Session& session) {
  CCommon& common = session.common();
  for (int pass : {3, 2, 1}) {
    for (int i = 0; i < common.recordCount(); ++i) {
      const ComponentRecord& r = common.record(i);
      // A live design twin whose parent (its view) still exists. A standalone program has only
      // operator twins, which then stand in for their design twins: otherwise nothing would
      // send its value when the program starts.
      const bool designRole = !r.isOperatorView || session.state().standaloneMode;
      if (!designRole || r.isLink || !r.hasLiveControl()) continue;
      if (!r.hostView || !platform::isWindow(r.hostView->window())) continue;
      if (getIntProperty(common.record(i).dispatch(), dispid::QueOnRun, -1) == pass)
        invokeMethod(common.record(i).dispatch(), dispid::PostRunFromScada, {Variant::i4(0)});
    }
  }
}

}  // namespace project
