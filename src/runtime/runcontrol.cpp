/*
 * Switches the project's components into and out of a run. Starting introduces components to the
 * assistants, rereads the run queues and builds two record lists, one sorted and one for scripts;
 * it then switches the sorted list on, runs the start passes and switches the scripts on. Stopping
 * walks the same two lists, so it depends on what the last start stored. Initialization components
 * are in neither list and get posted messages instead.
 */
#include "runtime/runcontrol.h"

#include "automation/dispatchcall.h"
#include "automation/standarddispids.h"
#include "platform/messages.h"
#include "platform/usermessages.h"
#include "project/common.h"
#include "project/projectstate.h"
#include "project/session.h"
#include "project/stackingorder.h"
#include "project/startpasses.h"
#include "runtime/contactvalues.h"

namespace runtime {

using namespace automation;
using project::CCommon;
using project::ComponentRecord;

void RunControl::start(project::Session& session, RunSurface& surface) {
  CCommon& common = session.common();
  // The script assistants learn every component by its caption.
  for (int a = 0; a < common.recordCount(); ++a) {
    const ComponentRecord& assistant = common.record(a);
    if (!assistant.hasLiveControl() || assistant.progId != u"QOV.Assistant.1") continue;
    invokeMethod(assistant.dispatch(), 1,
                 {Variant::i4(0), Variant::text({}), Variant::dispatch(nullptr)});
    for (int i = 0; i < common.recordCount(); ++i) {
      const ComponentRecord& r = common.record(i);
      if (!r.control || r.isLink || r.isGroupBox() || r.progId == u"QOV.BlockCtrl.1") continue;
      const QString caption = getTextProperty(r.dispatch(), dispid::Caption);
      Variant me;
      getProperty(r.dispatch(), dispid::meDispatch, VT_DISPATCH, me);
      // The assistant is given components by caption and interface, so one lacking either, or
      // captioned "-.-", is left out.
      if (caption.isEmpty() || caption == u"-.-" || !me.toDispatch()) continue;
      // Of a pair of twins only the operator view's record is introduced, so a caption is not
      // given twice for one component.
      if (!r.isOperatorView && common.findTwin(i) >= 0) continue;
      invokeMethod(
          assistant.dispatch(), 1,
          {Variant::i4(static_cast<std::int32_t>(r.controlWindow())), Variant::text(caption), me});
    }
  }
  forgetUnpairedReports(common);
  surface.showRunInterfaces(true);
  for (int i = 0; i < common.recordCount(); ++i)
    if (common.record(i).hasLiveControl() && common.record(i).progId == u"QOV.Initialization.1")
      platform::postMessage(common.record(i).controlWindow(), platform::kMsgRunState, 1, 1);

  // The run list by run queue; the script components wait in a list of their own.
  std::vector<project::StackingEntry> run;
  // Both lists are rebuilt at each start. Scripts stay in record order; only the other components
  // are sorted by run queue.
  m_scriptList.clear();
  for (int i = 0; i < common.recordCount(); ++i) {
    ComponentRecord& r = common.record(i);
    if (!r.hasLiveControl() || r.isLink || r.progId == u"QOV.Initialization.1") continue;
    r.runQueue = getIntProperty(r.dispatch(), dispid::queue, r.runQueue);
    if (r.progId == u"QOV.Script.1")
      m_scriptList.push_back(i);
    else
      run.push_back({i, r.runQueue, r.controlWindow()});
  }
  project::shellSortByKey(run);
  m_runList.clear();
  for (const auto& e : run) m_runList.push_back(e.record);
  for (int i : m_runList) {
    // Checked again for each entry, since a component told earlier may have changed the records
    // while handling its message.
    if (!common.record(i).hasLiveControl()) continue;
    surface.setComponentLive(common.record(i).controlWindow(), true);
    platform::sendMessage(common.record(i).controlWindow(), platform::kMsgRunState, 1, 1);
  }
  // The passes run between the two lists: the ordinary components are already on, the scripts not
  // yet.
  project::RunStartPasses(session);
  for (int i : m_scriptList) {
    if (!common.record(i).hasLiveControl()) continue;
    surface.setComponentLive(common.record(i).controlWindow(), true);
    platform::sendMessage(common.record(i).controlWindow(), platform::kMsgRunState, 1, 1);
  }
  surface.showOperatorViews();
}

void RunControl::stop(project::Session& session, RunSurface& surface) {
  CCommon& common = session.common();
  surface.showRunInterfaces(false);
  // The lists date from the start, so an index may no longer be valid or its control may be gone
  // by now.
  auto stop = [&](const std::vector<int>& list) {
    for (int i : list) {
      if (!common.isValidIndex(i) || !common.record(i).hasLiveControl()) continue;
      surface.setComponentLive(common.record(i).controlWindow(), false);
      platform::sendMessage(common.record(i).controlWindow(), platform::kMsgRunState, 0, 0);
    }
  };
  // Scripts go off before the components they were started after.
  stop(m_scriptList);
  stop(m_runList);
  project::RunStartPasses(session);
  for (int i = 0; i < common.recordCount(); ++i)
    if (common.record(i).hasLiveControl() && common.record(i).progId == u"QOV.Initialization.1")
      platform::postMessage(common.record(i).controlWindow(), platform::kMsgRunState, 0, 0);
  // Changed last, so stop has not yet touched the flag while the messages and start passes above
  // are handled.
  session.state().running = false;
}

}  // namespace runtime
