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
#include "views/childframe.h"
#include "views/linkprotocol.h"
#include "views/stendor2viewoperate.h"
#include "views/unitlists.h"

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

void Host::connectUnits() {
  views::UnitLists& lists = views::unitLists();
  auto call = [this](int unitId, int member, std::initializer_list<Variant> args) {
    if (IDispatch* u = unit(unitId)) invokeMethod(u, member, args);
  };
  if (!lists.list2.empty()) {
    call(views::kDcVoltmeterUnit, 1, {Variant::text(QStringLiteral("VoltMeterDC"))});
    call(views::kDcVoltmeterUnit, 7,
         {Variant::i4(-1), Variant::i4(static_cast<int>(lists.list2.size()))});
    call(views::kDcVoltmeterUnit, 11, {});
    for (size_t k = 0; k < lists.list2.size(); ++k) {
      const auto& e = lists.list2[k];
      call(views::kDcVoltmeterUnit, 7, {Variant::i4(-2), Variant::i4(static_cast<int>(k))});
      call(views::kDcVoltmeterUnit, 7, {Variant::i4(0), Variant::i4(e.i[0])});
      call(views::kDcVoltmeterUnit, 7, {Variant::i4(1), Variant::i4(e.i[1])});
    }
  }
  if (!lists.list3.empty()) {
    call(views::kAcVoltmeterUnit, 1, {Variant::text(QStringLiteral("VoltMeter"))});
    call(views::kAcVoltmeterUnit, 11, {});
    call(views::kAcVoltmeterUnit, 7,
         {Variant::i4(-1), Variant::i4(static_cast<int>(lists.list3.size()))});
    for (size_t k = 0; k < lists.list3.size(); ++k) {
      const auto& e = lists.list3[k];
      call(views::kAcVoltmeterUnit, 7, {Variant::i4(-2), Variant::i4(static_cast<int>(k))});
      const int params[4] = {e.i[0], e.i[2], e.i[3], e.i[4]};
      for (int p = 0; p < 4; ++p)
        call(views::kAcVoltmeterUnit, 7, {Variant::i4(p), Variant::i4(params[p])});
    }
  }
  if (!lists.list1.empty()) {
    call(views::kVibrometerUnit, 7, {Variant::text(QStringLiteral("Vibrometer"))});
    call(views::kVibrometerUnit, 8,
         {Variant::i4(-1), Variant::r8(static_cast<double>(lists.list1.size()))});
    for (size_t k = 0; k < lists.list1.size(); ++k) {
      const auto& e = lists.list1[k];
      call(views::kVibrometerUnit, 8, {Variant::i4(-2), Variant::r8(static_cast<double>(k))});
      for (int p = 0; p < 3; ++p)
        call(views::kVibrometerUnit, 8, {Variant::i4(p), Variant::r8(e.i[p])});
    }
  }
  if (!lists.sync.empty()) {
    call(views::kSyncUnit, 1, {Variant::text(QStringLiteral("Synchronization"))});
    call(views::kSyncUnit, 11, {});
    for (const auto& e : lists.sync) {
      call(views::kSyncUnit, 6, {Variant::i4(0), Variant::text(e.text1)});
      call(views::kSyncUnit, 6, {Variant::i4(1), Variant::text(e.text2)});
      call(views::kSyncUnit, 7, {Variant::i4(2), Variant::i4(e.integer)});
    }
  }
}

void Host::disconnectUnits() {
  views::UnitLists& lists = views::unitLists();
  auto call = [this](int unitId, int member) {
    if (IDispatch* u = unit(unitId)) invokeMethod(u, member, {});
  };
  if (!lists.list2.empty()) call(views::kDcVoltmeterUnit, 2);
  if (!lists.list3.empty()) call(views::kAcVoltmeterUnit, 2);
  if (!lists.sync.empty()) call(views::kSyncUnit, 2);
  if (!lists.list1.empty()) call(views::kVibrometerUnit, 1);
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
  const auto& consumers = views::channelConsumers();
  if (std::find(consumers.begin(), consumers.end(), window) != consumers.end())
    views::RefreshChannels(window);
}

void Host::reregisterAllServerClients() {
  views::RefreshAllChannelConsumers();
}

}  // namespace app
