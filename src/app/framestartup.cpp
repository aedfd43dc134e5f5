// The main frame's start-up pieces: timers, the status-bar counts, the server-watch thread, the
// unit events, opening through the document, help and the docks.

#include <QApplication>
#include <QDesktopServices>
#include <QDockWidget>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QStatusBar>
#include <QUrl>

#include "app/helptopic.h"
#include "app/mainframe.h"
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
#include "views/childframe.h"
#include "views/linkprotocol.h"
#include "views/stendor2viewoperate.h"
#include "views/unitlists.h"

namespace app {

using namespace automation;

namespace {

constexpr platform::UINT kTimerTitle = 9, kTimerAutosave = 18, kTimerStandaloneStart = 23,
                         kTimerPageCheck = 27, kTimerShowWindow = 29, kTimerDde = 31,
                         kTimerChannels = 33;
constexpr platform::UINT kMsgOpenProject = platform::WM_USER + 218;  // 0x4DA

}  // namespace

QString CMainFrame::countsText() const {
  const project::CCommon& common = project::CCommon::instance();
  const QWidget* client = centralWidget();
  return QString::asprintf(
      "Количество компонентов = %d; соединительных линий = %d. cx = %d; cy = %d",
      common.componentCount(), common.linkCount(), client ? client->width() : 0,
      client ? client->height() : 0);
}

void CMainFrame::startFrameTimers() {
  if (m_dataServer.hasWindow()) platform::setTimer(handle(), kTimerTitle, 20);
  platform::setTimer(handle(), kTimerStandaloneStart, 50, platform::TimerMode::SingleShot);
  platform::setTimer(handle(), kTimerShowWindow, 500);
  platform::setTimer(handle(), kTimerAutosave, 300000);
}

void CMainFrame::onFrameTimer(platform::UINT id) {
  switch (id) {
    case kTimerTitle:
      updateTitle();
      break;
    case kTimerShowWindow:
      platform::killTimer(handle(), kTimerShowWindow);
      if (!platform::isHeadless()) show();
      break;
    case kTimerChannels:
      views::RefreshAllChannelConsumers();
      break;
    case kTimerPageCheck:
    case kTimerStandaloneStart:
    case kTimerAutosave:
    case kTimerDde:
      // Page checks, the standalone start and autosave come with their own work.
      break;
    default:
      break;
  }
  setStatusText(countsText());
}

void CMainFrame::startServerWatch() {
  IDispatch* server = m_dataServer.dispatch();
  const platform::HWND serverWindow = m_dataServer.window();
  const platform::HWND self = handle();
  m_serverWatch = std::thread([this, server, serverWindow, self] {
    // The data server asks the program to close by answering −1; its member is safe to poll.
    while (!m_shutdown) {
      if (server && platform::isWindow(serverWindow)) {
        Variant r;
        if (succeeded(invokeMethod(server, 27, {Variant::i4(0)}, &r)) && r.toInt() == -1) {
          platform::postMessage(self, platform::WM_CLOSE, 0, 0);
          return;
        }
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  });
}

void CMainFrame::stopServerWatch() {
  m_shutdown = true;
  if (m_serverWatch.joinable()) m_serverWatch.join();
}

void CMainFrame::onUnitEvent(int unitId, DISPID dispid) {
  views::UnitLists& lists = views::unitLists();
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
  auto call = [u](int member, std::initializer_list<Variant> args) {
    invokeMethod(u, member, args);
  };
  switch (unitId) {
    case views::kDcVoltmeterUnit:
      journal(1, project::kJournalErrorCode, QStringLiteral("Потеряна связь с юнитом VoltmeterDC"));
      if (lists.list2.empty()) return;
      call(2, {}), call(1, {Variant::text(QStringLiteral("VoltMeterDC"))});
      call(7, {Variant::i4(-1), Variant::i4(static_cast<int>(lists.list2.size()))});
      for (size_t i = 0; i < lists.list2.size(); ++i) {
        call(7, {Variant::i4(-2), Variant::i4(static_cast<int>(i))});
        call(7, {Variant::i4(0), Variant::i4(lists.list2[i].i[0])});
        call(7, {Variant::i4(1), Variant::i4(lists.list2[i].i[1])});
      }
      return;
    case views::kAcVoltmeterUnit:
      journal(1, project::kJournalErrorCode, QStringLiteral("Потеряна связь с юнитом VoltmeterAC"));
      if (lists.list3.empty()) return;
      call(2, {}), call(1, {Variant::text(QStringLiteral("VoltMeter"))});
      call(7, {Variant::i4(-1), Variant::i4(static_cast<int>(lists.list3.size()))});
      for (size_t i = 0; i < lists.list3.size(); ++i) {
        const auto& e = lists.list3[i];
        call(7, {Variant::i4(-2), Variant::i4(static_cast<int>(i))});
        const int params[4] = {e.i[0], e.i[2], e.i[3], e.i[4]};
        for (int p = 0; p < 4; ++p) call(7, {Variant::i4(p), Variant::i4(params[p])});
      }
      return;
    case views::kVibrometerUnit:
      journal(1, project::kJournalErrorCode, QStringLiteral("Потеряна связь с юнитом Vibrometr"));
      if (lists.list1.empty()) return;
      call(1, {}), call(7, {Variant::text(QStringLiteral("Vibrometer"))});
      call(8, {Variant::i4(-1), Variant::r8(static_cast<double>(lists.list1.size()))});
      for (size_t i = 0; i < lists.list1.size(); ++i) {
        const auto& e = lists.list1[i];
        call(8, {Variant::i4(-2), Variant::r8(static_cast<double>(i))});
        const int params[4][2] = {{0, e.i[0]}, {1, e.i[1]}, {2, e.i[2]}, {7, e.i[3]}};
        for (const auto& [p, v] : params) call(8, {Variant::i4(p), Variant::r8(v)});
      }
      return;
    case views::kSyncUnit:
      journal(1, project::kJournalErrorCode,
              QStringLiteral("Потеряна связь с юнитом Synchronization"));
      if (lists.sync.empty()) return;
      call(2, {}), call(1, {Variant::text(QStringLiteral("Synchronization"))});
      for (const auto& e : lists.sync) {
        call(6, {Variant::i4(0), Variant::text(e.text1)});
        call(6, {Variant::i4(1), Variant::text(e.text2)});
        call(7, {Variant::i4(2), Variant::i4(e.integer)});
      }
      return;
    default:
      return;
  }
}

void CMainFrame::openDocument(const QString& path) {
  project::projectState().projectPath = path;
  platform::postMessage(handle(), kMsgOpenProject, 0, 0);
}

void CMainFrame::openProjectMessage(platform::WPARAM wParam) {
  if (wParam == 0) discardProject();
  if (!m_libraryLoaded) loadLibrary();
  const QString path = project::projectState().projectPath;
  const bool opened = project::OpenProject(*this, path);
  if (wParam != 0) return;
  if (opened) addRecentFile(path);
  updateTitle();
  const bool scrollLines =
      platform::profile::getInt(QString::fromLatin1(platform::profile::kSettingsSection),
                                QStringLiteral("bScrollLines"), 0) != 0;
  for (project::PageRecord& page : project::pageTable()) {
    auto* frame = dynamic_cast<views::CChildFrame*>(page.frame);
    if (!frame || !page.startVisibility) continue;
    frame->raise();
    if (!scrollLines) frame->operate()->scrollTo(QPoint(0, 0));
  }
}

void CMainFrame::showHelp() {
  m_lastHelpPage = helpPage(m_workingFolder, helpTopic());
  if (!platform::isHeadless()) QDesktopServices::openUrl(QUrl::fromLocalFile(m_lastHelpPage));
}

namespace {

// Stands in for a pane's contents; asks for the pane's initial size, so the dock opens wide enough
// for its caption.
class PanePlaceholder : public QWidget {
 public:
  PanePlaceholder(QSize initial, QWidget* parent) : QWidget(parent), m_initial(initial) {}
  QSize sizeHint() const override { return m_initial; }

 private:
  QSize m_initial;
};

}  // namespace

void CMainFrame::createDocks() {
  // Every pane starts 260 × 260, as the watch pane is specified.
  const QSize initial(260, 260);
  const struct {
    int command;
    const char* title;
    Qt::DockWidgetArea area;
  } docks[] = {{32778, "Перечень компонентов ВП", Qt::LeftDockWidgetArea},
               {32871, "Компоненты в проекте", Qt::LeftDockWidgetArea},
               {32789, "Окно отладки", Qt::BottomDockWidgetArea},
               {32781, "Настраиваемые свойства", Qt::RightDockWidgetArea}};
  for (const auto& d : docks) {
    auto* dock = new QDockWidget(QString::fromUtf8(d.title), this);
    dock->setObjectName(QString::fromUtf8(d.title));
    dock->setWidget(new PanePlaceholder(initial, dock));
    addDockWidget(d.area, dock);
    const bool across = d.area == Qt::LeftDockWidgetArea || d.area == Qt::RightDockWidgetArea;
    resizeDocks({dock}, {across ? initial.width() : initial.height()},
                across ? Qt::Horizontal : Qt::Vertical);
    m_panes[d.command] = dock;
  }
}

}  // namespace app
