// Running and stopping the project: the run command of the host.

#include <functional>

#include "app/frametimers.h"
#include "app/host.h"
#include "automation/dispatchcall.h"
#include "platform/messages.h"
#include "platform/profile.h"
#include "platform/usermessages.h"
#include "platform/widgets/windowops.h"
#include "project/common.h"
#include "project/pagerecord.h"
#include "project/projectstate.h"
#include "project/stackingorder.h"
#include "project/startpasses.h"
#include "runtime/linkprotocol.h"
#include "runtime/unitlists.h"
#include "views/childframe.h"
#include "views/stendor2viewoperate.h"

namespace app {

using namespace automation;
using project::CCommon;
using project::ComponentRecord;

namespace {

// Components take the mouse only while the project runs.
void setLive(const ComponentRecord& r, bool running) {
  platform::enableWindow(r.controlWindow(), running);
  if (QWidget* w = platform::widgetFromHandle(r.controlWindow()))
    w->setAttribute(Qt::WA_TransparentForMouseEvents, !running);
}

void forEachPage(const std::function<void(views::CChildFrame&, project::PageRecord&)>& fn) {
  for (project::PageRecord& page : project::pageTable())
    if (auto* frame = dynamic_cast<views::CChildFrame*>(page.frame)) fn(*frame, page);
}

}  // namespace

bool Host::isRunning() const {
  return project::projectState().running;
}

void Host::runCommand() {
  project::ProjectState& state = project::projectState();
  if (state.loading) return;
  forEachPage([](views::CChildFrame& frame, project::PageRecord& page) {
    platform::sendMessage(frame.designView()->window(), platform::kMsgRetitlePage, 0, 0);
    frame.raise();
    frame.operate()->setBackgroundColour(page.backColor);
  });
  if (m_startedStandalone && state.running) return;
  state.running = !state.running;
  // The properties pane is reset and shows record 0 once it exists.
  state.busy = true;
  if (state.running) {
    startComponents();
    connectUnits();
    // The OPC client starts its start thread here (120 s delay in standalone runs).
  } else {
    stopComponents();
    disconnectUnits();
  }
  setRunModeLook(state.running);
  state.busy = false;
  // A standalone run shows its start pages: each switches its interface twice and takes focus.
  if (state.standaloneMode && state.running) {
    forEachPage([](views::CChildFrame& frame, project::PageRecord& page) {
      if (!page.startVisibility) return;
      frame.showInterface(false);
      frame.showInterface(true);
      frame.setFocus();
    });
  }
}

void Host::startComponents() {
  CCommon& common = CCommon::instance();
  // The script assistants learn every component by its caption.
  for (int a = 0; a < common.recordCount(); ++a) {
    const ComponentRecord& assistant = common.record(a);
    if (!assistant.hasLiveControl() || assistant.progId != u"QOV.Assistant.1") continue;
    invokeMethod(assistant.dispatch(), 1,
                 {Variant::i4(0), Variant::text({}), Variant::dispatch(nullptr)});
    for (int i = 0; i < common.recordCount(); ++i) {
      const ComponentRecord& r = common.record(i);
      if (!r.control || r.isLink || r.isGroupBox() || r.progId == u"QOV.BlockCtrl.1") continue;
      const QString caption = getTextProperty(r.dispatch(), 210);
      Variant me;
      getProperty(r.dispatch(), 233, VT_DISPATCH, me);
      if (caption.isEmpty() || caption == u"-.-" || !me.toDispatch()) continue;
      if (!r.isOperatorView && common.findTwin(i) >= 0) continue;
      invokeMethod(
          assistant.dispatch(), 1,
          {Variant::i4(static_cast<std::int32_t>(r.controlWindow())), Variant::text(caption), me});
    }
  }
  // Every page shows its operator interface.
  const bool scrollLines =
      platform::profile::getInt(QString::fromLatin1(platform::profile::kSettingsSection),
                                QStringLiteral("bScrollLines"), 0) != 0;
  forEachPage([scrollLines](views::CChildFrame& frame, project::PageRecord&) {
    frame.showInterface(true);
    if (!scrollLines) frame.operate()->scrollTo(QPoint(0, 0));
  });
  for (int i = 0; i < common.recordCount(); ++i)
    if (common.record(i).hasLiveControl() && common.record(i).progId == u"QOV.Initialization.1")
      platform::postMessage(common.record(i).controlWindow(), platform::kMsgRunState, 1, 1);

  // StartComponents 1. - 2.
  std::vector<project::StackingEntry> run;
  m_scriptList.clear();
  for (int i = 0; i < common.recordCount(); ++i) {
    ComponentRecord& r = common.record(i);
    if (!r.hasLiveControl() || r.isLink || r.progId == u"QOV.Initialization.1") continue;
    r.runQueue = getIntProperty(r.dispatch(), 232, r.runQueue);
    if (r.progId == u"QOV.Script.1")
      m_scriptList.push_back(i);
    else
      run.push_back({i, r.runQueue, r.controlWindow()});
  }
  project::shellSortByKey(run);
  m_runList.clear();
  for (const auto& e : run) m_runList.push_back(e.record);
  for (int i : m_runList) {
    if (!common.record(i).hasLiveControl()) continue;
    setLive(common.record(i), true);
    platform::sendMessage(common.record(i).controlWindow(), platform::kMsgRunState, 1, 1);
  }
  project::RunStartPasses();
  for (int i : m_scriptList) {
    if (!common.record(i).hasLiveControl()) continue;
    setLive(common.record(i), true);
    platform::sendMessage(common.record(i).controlWindow(), platform::kMsgRunState, 1, 1);
  }
  forEachPage([](views::CChildFrame& frame, project::PageRecord&) { frame.operate()->show(); });
}

void Host::stopComponents() {
  CCommon& common = CCommon::instance();
  forEachPage([](views::CChildFrame& frame, project::PageRecord&) { frame.showInterface(false); });
  auto stop = [&](const std::vector<int>& list) {
    for (int i : list) {
      if (!common.isValidIndex(i) || !common.record(i).hasLiveControl()) continue;
      setLive(common.record(i), false);
      platform::sendMessage(common.record(i).controlWindow(), platform::kMsgRunState, 0, 0);
    }
  };
  stop(m_scriptList);
  stop(m_runList);
  project::RunStartPasses();
  for (int i = 0; i < common.recordCount(); ++i)
    if (common.record(i).hasLiveControl() && common.record(i).progId == u"QOV.Initialization.1")
      platform::postMessage(common.record(i).controlWindow(), platform::kMsgRunState, 0, 0);
  project::projectState().running = false;
}

// Each unit with a registered list gets it, in this order.
constexpr int kUnitOrder[] = {runtime::kDcVoltmeterUnit, runtime::kAcVoltmeterUnit,
                              runtime::kVibrometerUnit, runtime::kSyncUnit};

void Host::connectUnits() {
  for (int id : kUnitOrder) runtime::ReplayUnitList(unit(id), id, runtime::UnitReplay::Connect);
}

void Host::disconnectUnits() {
  for (int id : {runtime::kDcVoltmeterUnit, runtime::kAcVoltmeterUnit, runtime::kSyncUnit,
                 runtime::kVibrometerUnit})
    runtime::DisconnectUnitList(unit(id), id);
}

// --- services for the views ---

IDispatch* Host::dataServer() {
  return m_dataServer.hasWindow() ? m_dataServer.dispatch() : nullptr;
}

IDispatch* Host::unit(int childId) {
  for (auto& u : m_units)
    if (u.hasWindow() && platform::getDlgCtrlID(u.window()) == childId) return u.dispatch();
  return nullptr;
}

void Host::onControlEvent(int controlId, DISPID dispid, std::span<Variant>) {
  // Data-server events restart the one-shot channel refresh: a burst gives one refresh.
  if (controlId == 33999 && dispid >= 1 && dispid <= 4)
    platform::setTimer(handle(), timer::kChannels, 100, platform::TimerMode::SingleShot);
  else if (controlId >= 33992 && controlId <= 33995)
    onUnitEvent(controlId, dispid);
}

void Host::reregisterServerClient(platform::HWND window) {
  const auto& consumers = runtime::channelConsumers();
  if (std::find(consumers.begin(), consumers.end(), window) != consumers.end())
    runtime::RefreshChannels(window);
}

void Host::reregisterAllServerClients() {
  runtime::RefreshAllChannelConsumers();
}

}  // namespace app
