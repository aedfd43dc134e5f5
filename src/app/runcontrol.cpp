// Running and stopping the project: the run command of the host.

#include <QFileInfo>
#include <functional>

#include "app/frametimers.h"
#include "app/host.h"
#include "automation/dispatchcall.h"
#include "automation/standarddispids.h"
#include "mqtt/brokeraddress.h"
#include "mqtt/station/stationpublisher.h"
#include "opc/programclient.h"
#include "platform/messages.h"
#include "platform/profile.h"
#include "platform/usermessages.h"
#include "platform/widgets/windowops.h"
#include "project/common.h"
#include "project/pagerecord.h"
#include "project/projectstate.h"
#include "project/session.h"
#include "project/stackingorder.h"
#include "project/startpasses.h"
#include "runtime/contactmonitor.h"
#include "runtime/linkprotocol.h"
#include "runtime/unitlists.h"
#include "views/childframe.h"
#include "views/stendor2viewoperate.h"

namespace app {

using namespace automation;
using project::CCommon;
using project::ComponentRecord;

namespace {

// A page is skipped when its frame is null or not a CChildFrame, so the callbacks may use the
// frame reference without a check of their own.
void forEachPage(std::vector<project::PageRecord>& pages,
                 const std::function<void(views::CChildFrame&, project::PageRecord&)>& fn) {
  for (project::PageRecord& page : pages)
    if (auto* frame = dynamic_cast<views::CChildFrame*>(page.frame)) fn(*frame, page);
}

}  // namespace

bool Host::isRunning() const {
  return session().state().running;
}

// One command for both directions: each call flips the running state and then carries out the
// matching half. While a project is loading it does nothing at all.
void Host::runCommand() {
  project::ProjectState& state = session().state();
  if (state.loading) return;
  // This runs before a stop as well as before a start, and also on a call that returns just below.
  // Frames are raised in list order, so the last page raised ends in front of the earlier ones.
  forEachPage(session().pages(), [](views::CChildFrame& frame, project::PageRecord& page) {
    platform::sendMessage(frame.designView()->window(), platform::kMsgRetitlePage, 0, 0);
    frame.raise();
    frame.operate()->setBackgroundColour(page.backColor);
  });
  // Once started standalone, the command can start the project but not stop it: the first call
  // turns running on, and later calls end here.
  if (m_startedStandalone && state.running) return;
  // Flipped before any service is called, so whatever asks isRunning() during the switch already
  // gets the new state.
  state.running = !state.running;
  resetPropertiesPane();
  // Set for the whole switch and cleared after the run-mode look is applied. The returns above
  // come before it, so they leave no busy state behind.
  state.busy = true;
  if (state.running) {
    startProfileRecording();  // before the components, so what they read at their start is there
    // Before the components start: what they send at their start is checked and recorded too.
    runtime::startContactMonitor(session());
    serveWhileRunning(true);
    startComponents();
    connectUnits();
    platform::setTimer(handle(), timer::kAlarmShelving, timer::kAlarmShelvingMs);
    opc::startWithProject(*this, handle());
    // Set ahead of the publishing check, so the project's broker address applies even when the
    // project itself does not publish.
    mqtt::setProjectBrokerUrl(state.compileParams.mqttBroker);
    if (state.compileParams.mqttPublish)
      mqtt::station::startPublishing(QFileInfo(state.projectPath).completeBaseName());
  } else {
    platform::killTimer(handle(), timer::kAlarmShelving);
    mqtt::station::stopPublishing();
    // The stop is not a plain reversal of the start: the monitor ends before the components stop,
    // whereas profile recording outlasts them.
    runtime::stopContactMonitor();
    opc::stopWithProject(session().common());
    stopComponents();
    disconnectUnits();
    serveWhileRunning(false);
    stopProfileRecording();  // after the components: what they sent at their stop is recorded
  }
  setRunModeLook(state.running);
  state.busy = false;
  // A standalone run shows its start pages: each switches its interface twice and takes focus.
  if (state.standaloneMode && state.running) {
    forEachPage(session().pages(), [](views::CChildFrame& frame, project::PageRecord& page) {
      if (!page.startVisibility) return;
      frame.showInterface(false);
      frame.showInterface(true);
      frame.setFocus();
    });
  }
}

void Host::startComponents() {
  m_run.start(session(), *this);
}

void Host::stopComponents() {
  m_run.stop(session(), *this);
}

// Hiding needs no setting and returns early. Showing reads bScrollLines once, so all pages of one
// call follow the same choice; a missing entry counts as 0, and the pages then go to their top
// left corner.
void Host::showRunInterfaces(bool running) {
  if (!running) {
    forEachPage(session().pages(), [](views::CChildFrame& frame, project::PageRecord&) {
      frame.showInterface(false);
    });
    return;
  }
  const bool scrollLines =
      platform::profile::getInt(QString::fromLatin1(platform::profile::kSettingsSection),
                                QStringLiteral("bScrollLines"), 0) != 0;
  forEachPage(session().pages(), [scrollLines](views::CChildFrame& frame, project::PageRecord&) {
    frame.showInterface(true);
    if (!scrollLines) frame.operate()->scrollTo(QPoint(0, 0));
  });
}

// Works on two levels: the window is enabled or disabled, and a Qt widget behind the handle also
// lets mouse events through while not live, so a click reaches what lies beneath it. A handle
// without a widget gets the first step only.
void Host::setComponentLive(platform::HWND window, bool live) {
  platform::enableWindow(window, live);
  if (QWidget* w = platform::widgetFromHandle(window))
    w->setAttribute(Qt::WA_TransparentForMouseEvents, !live);
}

void Host::showOperatorViews() {
  forEachPage(session().pages(),
              [](views::CChildFrame& frame, project::PageRecord&) { frame.operate()->show(); });
}

// Each unit with a registered list gets it, in this order.
constexpr int kUnitOrder[] = {runtime::kDcVoltmeterUnit, runtime::kAcVoltmeterUnit,
                              runtime::kVibrometerUnit, runtime::kSyncUnit};

// unit() gives null for a unit whose control has no window, and that null is passed on to the
// replay along with the id.
void Host::connectUnits() {
  for (int id : kUnitOrder) runtime::ReplayUnitList(unit(id), id, runtime::UnitReplay::Connect);
}

// The order differs from kUnitOrder: the sync unit is disconnected before the vibrometer, though
// it is connected after it.
void Host::disconnectUnits() {
  for (int id : {runtime::kDcVoltmeterUnit, runtime::kAcVoltmeterUnit, runtime::kSyncUnit,
                 runtime::kVibrometerUnit})
    runtime::DisconnectUnitList(unit(id), id);
}

// --- services for the views ---

IDispatch* Host::dataServer() {
  return m_dataServer.hasWindow() ? m_dataServer.dispatch() : nullptr;
}

// Finds the unit by the child id of its window, not by its place in m_units. Units without a
// window are passed over, and null means that no live unit has this id.
IDispatch* Host::unit(int childId) {
  for (auto& u : m_units)
    if (u.hasWindow() && platform::getDlgCtrlID(u.window()) == childId) return u.dispatch();
  return nullptr;
}

// Sorts events by the sender's control id; any other id or data-server event is ignored. With the
// 100 ms timer restarted each time, server events at 0, 40 and 80 ms lead to one refresh at about
// 180 ms.
void Host::onControlEvent(int controlId, DISPID dispid, std::span<Variant>) {
  // Data-server events restart the one-shot channel refresh: a burst gives one refresh.
  if (controlId == 33999 && dispid >= 1 && dispid <= 4)
    platform::setTimer(handle(), timer::kChannels, 100, platform::TimerMode::SingleShot);
  else if (controlId == 33999 && dispid == 5)
    platform::postMessage(handle(), platform::WM_CLOSE, 0, 0);  // the server asks us to close
  else if (controlId >= 33992 && controlId <= 33995)
    onUnitEvent(controlId, dispid);
}

// Only a window already listed as a channel consumer is refreshed; for any other window the call
// has no effect.
void Host::reregisterServerClient(platform::HWND window) {
  const auto& consumers = runtime::channelConsumers();
  if (std::find(consumers.begin(), consumers.end(), window) != consumers.end())
    runtime::RefreshChannels(session().common(), window);
}

void Host::reregisterAllServerClients() {
  runtime::RefreshAllChannelConsumers(session().common());
}

}  // namespace app
