// The host's running pieces: timers, the status-bar counts, the server-watch thread, the unit
// events and opening through the document.

#include <QDateTime>
#include <chrono>
#include <span>

#include "app/frametimers.h"
#include "app/host.h"
#include "automation/dispatchcall.h"
#include "platform/messages.h"
#include "platform/profile.h"
#include "platform/runmode.h"
#include "platform/usermessages.h"
#include "platform/widgets/windowops.h"
#include "project/common.h"
#include "project/pagerecord.h"
#include "project/projectloader.h"
#include "project/projectstate.h"
#include "project/session.h"
#include "runtime/alarmevents.h"
#include "runtime/linkprotocol.h"
#include "runtime/unitlists.h"
#include "views/childframe.h"
#include "views/stendor2viewoperate.h"

namespace app {

using namespace automation;

QString Host::countsText() const {
  const project::CCommon& common = session().common();
  const QSize client = clientSize();
  return QString::asprintf(
      "Количество компонентов = %d; соединительных линий = %d. cx = %d; cy = %d",
      common.componentCount(), common.linkCount(), client.width(), client.height());
}

void Host::showCounts() {
  const project::CCommon& common = session().common();
  const ShownCounts now{common.componentCount(), common.linkCount(), clientSize()};
  // The text is built again only when a number in it changed; showing the same text again is
  // free, and it puts the counts back after loading or saving wrote its own status text.
  if (m_countsText.isEmpty() || now != m_shownCounts) {
    m_shownCounts = now;
    m_countsText = countsText();
  }
  feedback().setStatusText(m_countsText);
}

void Host::setFeedback(project::UiFeedback* feedback) {
  m_feedback = feedback;
  if (m_frameTimersStarted) startTitleTimer();
}

void Host::startTitleTimer() {
  // Only a window shows the title and the status bar; a host alone does not wake for them.
  m_titleTicker.setWanted(m_feedback && m_dataServer.hasWindow());
}

void Host::startFrameTimers() {
  m_frameTimersStarted = true;
  startTitleTimer();
  platform::setTimer(handle(), timer::kStandaloneStart, 50, platform::TimerMode::SingleShot);
  platform::setTimer(handle(), timer::kShowWindow, 500);
  platform::setTimer(handle(), timer::kAutosave, timer::kAutosaveMs);
}

void Host::onFrameTimer(platform::UINT id) {
  switch (id) {
    case timer::kTitle:
      feedback().updateTitle();
      m_titleTicker.ticked();
      break;
    case timer::kShowWindow:
      platform::killTimer(handle(), timer::kShowWindow);
      showWindow();
      break;
    case timer::kChannels:
      runtime::RefreshAllChannelConsumers(session().common());
      break;
    case timer::kStandaloneStart:
      startStandaloneProject();
      break;
    case timer::kAutosave:
      autosaveNow();
      break;
    case timer::kDde:
      noticeParentWindow();
      break;
    case timer::kPageCheck:
      // Page checks come with their own work.
      break;
    case timer::kAlarmShelving:
      runtime::expireAlarmShelving(session(), QDateTime::currentMSecsSinceEpoch());
      return;  // twice a second: the counts wait for the other timers
    default:
      break;
  }
  showCounts();
}

void Host::startServerWatch() {
  // A data server that says when a close request appears (event 5) is not polled: an idle
  // program then does not wake 100 times a second only to ask.
  if (m_dataServer.callInt(28) == 1) {
    if (m_dataServer.callInt(27, {Variant::i4(0)}) == -1)
      platform::postMessage(handle(), platform::WM_CLOSE, 0, 0);
    return;
  }
  IDispatch* server = m_dataServer.dispatch();
  const platform::HWND serverWindow = m_dataServer.window();
  const platform::HWND self = handle();
  m_serverWatch = std::thread([this, server, serverWindow, self] {
    // The data server asks the program to close by answering −1; its member is safe to poll.
    // The poll runs 100 times a second for the whole run: it allocates nothing, and it keeps
    // its cadence from a fixed start instead of adding each call's time to the period.
    constexpr auto kPeriod = std::chrono::milliseconds(10);
    Variant arg;
    Variant answer;
    auto next = std::chrono::steady_clock::now();
    while (!m_shutdown) {
      if (server && platform::isWindow(serverWindow)) {
        arg = Variant::i4(0);
        if (succeeded(
                server->invoke(27, InvokeKind::Method, std::span<Variant>(&arg, 1), &answer)) &&
            answer.toInt() == -1) {
          platform::postMessage(self, platform::WM_CLOSE, 0, 0);
          return;
        }
      }
      next += kPeriod;
      const auto now = std::chrono::steady_clock::now();
      if (next < now) next = now;  // after a stall, one period from now rather than a burst
      std::this_thread::sleep_until(next);
    }
  });
}

void Host::stopServerWatch() {
  m_shutdown = true;
  if (m_serverWatch.joinable()) m_serverWatch.join();
}

void Host::onUnitEvent(int unitId, DISPID dispid) {
  IDispatch* u = unit(unitId);
  if (!u) return;
  if (dispid == 1) {
    // Data are waiting: fetch the packet (status 0 = a packet came). The stand-ins never have one.
    Variant packet = Variant::i4(0), status = Variant::i4(1);
    std::vector<Variant> args{Variant::byRef(packet), Variant::byRef(status)};
    invokeMethod(u, 5, args);
    return;
  }
  if (dispid != 2) return;
  // The connection is lost: journalled, then the unit is set up anew from its list.
  const char* name = nullptr;
  switch (unitId) {
    case runtime::kDcVoltmeterUnit:
      name = "VoltmeterDC";
      break;
    case runtime::kAcVoltmeterUnit:
      name = "VoltmeterAC";
      break;
    case runtime::kVibrometerUnit:
      name = "Vibrometr";
      break;
    case runtime::kSyncUnit:
      name = "Synchronization";
      break;
    default:
      return;
  }
  journal(1, project::kJournalErrorCode,
          QStringLiteral("Потеряна связь с юнитом ") + QString::fromLatin1(name));
  runtime::ReplayUnitList(u, unitId, runtime::UnitReplay::Reconnect);
}

void Host::openDocument(const QString& path) {
  session().state().projectPath = path;
  platform::postMessage(handle(), platform::kMsgOpenProject, 0, 0);
}

void Host::openProjectMessage(platform::WPARAM wParam) {
  if (wParam == 0) discardProject();
  if (!m_libraryLoaded) loadLibrary();
  const QString path = session().state().projectPath;
  // A built program opens its own project as it is; the editor offers a newer autosave copy.
  if (m_startedStandalone)
    project::OpenProject(*this, path, true);
  else
    project::OpenProjectOfferingAutosave(*this, m_configFolder, path);
  if (wParam != 0) return;
  feedback().updateTitle();
  if (m_startedStandalone) runStandaloneProject();
  const bool scrollLines =
      platform::profile::getInt(QString::fromLatin1(platform::profile::kSettingsSection),
                                QStringLiteral("bScrollLines"), 0) != 0;
  for (project::PageRecord& page : session().pages()) {
    auto* frame = dynamic_cast<views::CChildFrame*>(page.frame);
    if (!frame || !page.startVisibility) continue;
    frame->raise();
    if (!scrollLines) frame->operate()->scrollTo(QPoint(0, 0));
  }
}

}  // namespace app
