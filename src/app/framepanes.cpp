// The main frame's panes (library, project components, properties, watch): their contents, the
// messages and hooks that reach them, and their visibility in run mode.

#include <QDockWidget>
#include <QTableView>

#include "app/alarmstatus.h"
#include "app/mainframe.h"
#include "panes/alarmview.h"
#include "panes/classview.h"
#include "panes/projectview.h"
#include "panes/propertieswnd.h"
#include "panes/watcharrays.h"
#include "panes/watchview.h"
#include "platform/commandids.h"
#include "platform/messages.h"
#include "platform/usermessages.h"
#include "project/common.h"
#include "project/projectstate.h"
#include "project/session.h"
#include "runtime/reportingwanted.h"
#include "runtime/watchhook.h"
#include "views/childframe.h"
#include "views/stendor2view.h"
#include "views/stendor2viewoperate.h"

namespace app {

namespace {
constexpr int kLibraryPane = platform::kCmdLibraryPane,
              kPropertiesPane = platform::kCmdPropertiesPane,
              kProjectPane = platform::kCmdProjectPane, kWatchPane = platform::kCmdWatchPane,
              kAlarmPane = platform::kCmdAlarmPane;
}

QWidget* CMainFrame::createPane(int command) {
  if (command == kLibraryPane) {
    m_classView = new panes::CClassView(session());
    m_classView->onEntryDoubleClicked = [this](const project::LibraryEntry& entry) {
      placeAtPageCentre(entry);
    };
    return m_classView;
  }
  if (command == kProjectPane) return m_projectView = new panes::CProjectView(session());
  if (command == kPropertiesPane) {
    m_properties = new panes::CPropertiesWnd(session(), [this] { return activePage(); });
    return m_properties;
  }
  if (command == kAlarmPane) return m_alarms = new panes::CAlarmView(session());
  if (command != kWatchPane) return nullptr;
  m_watch = new panes::CWatchView(session());
  panes::registerWatchEvents();
  runtime::setWatchRefresh([this](int record) { m_watch->scheduleRefresh(record); });
  runtime::setWatchRemove([this](int record) { m_watch->remove(record); });
  return m_watch;
}

void CMainFrame::releasePanes() {
  runtime::setWatchRefresh({});
  runtime::setWatchRemove({});
}

void CMainFrame::showProperties(int record, int mode) {
  if (!m_properties) return;
  const project::CCommon& common = session().common();
  if (common.isValidIndex(record) && !common.record(record).control &&
      !common.record(record).isGroupBox())
    return;
  QDockWidget* dock = m_panes[kPropertiesPane];
  if (mode == 0 && dock->isHidden()) {
    dock->show();
    dock->raise();
  } else if (mode != 0 && dock->isHidden()) {
    return;
  }
  m_properties->refresh(record);
}

void CMainFrame::postPropertiesApply() {
  // Posted, not called, so it is handled after the current work returns. Zero takes the place of
  // the ribbon command id that alignSelection() sends with the same message.
  if (m_properties)
    platform::postMessage(m_properties->handle(), platform::kMsgPropertiesCommand, 0, 0);
}

void CMainFrame::addToDebugWindow(int designRecord, int twinRecord) {
  if (m_watch) m_watch->add(designRecord, twinRecord);
}

void CMainFrame::showDebugPane() {
  if (QDockWidget* dock = m_panes[kWatchPane]) dock->show();
}

void CMainFrame::addSelectionToWatch() {
  project::CCommon& common = session().common();
  for (int r : common.selection()) {
    if (!common.isValidIndex(r) || common.record(r).isLink) continue;
    const int twin = common.findTwin(r);
    for (int w : {r, twin}) runtime::setWatched(common, w, true);
    m_watch->add(r, twin);
  }
}

void CMainFrame::removeSelectionFromWatch() {
  project::CCommon& common = session().common();
  for (int r : common.selection()) {
    if (!common.isValidIndex(r) || common.record(r).isLink) continue;
    // A component the run's contact checks or the web view still want goes on reporting.
    for (int w : {r, common.findTwin(r)}) runtime::setWatched(common, w, false);
    m_watch->remove(r);
  }
}

void CMainFrame::resetPropertiesPane() {
  if (!m_properties) return;
  m_properties->reset();
  // Record 0 with mode 0 also brings up a hidden dock. With no records the index is invalid and
  // still passes the filter there.
  showProperties(0, 0);
}

void CMainFrame::discardProject() {
  // The panes name records by index: nothing of the old project may stay in them.
  if (m_properties) m_properties->reset();
  if (m_watch) m_watch->clear();
  if (m_projectView) m_projectView->clear();
  panes::clearWatchArrays();
  Host::discardProject();
  // The alarm table is empty now, without a transition to say so.
  if (m_alarms) m_alarms->model().refresh();
  if (m_alarmStatus) m_alarmStatus->refresh();
}

void CMainFrame::showAlarmPane() {
  QDockWidget* dock = m_panes[kAlarmPane];
  if (!dock) return;
  dock->show();
  dock->raise();
  if (m_alarms) m_alarms->table()->setFocus();
}

void CMainFrame::hidePanesForRun(bool running) {
  if (running) {
    m_shownBeforeRun.clear();
    for (const auto& [command, dock] : m_panes) m_shownBeforeRun[command] = !dock->isHidden();
    for (int command : {kLibraryPane, kPropertiesPane, kProjectPane})
      if (m_panes.count(command)) m_panes[command]->hide();
    return;
  }
  for (const auto& [command, shown] : m_shownBeforeRun) {
    if (!shown || !m_panes.count(command)) continue;
    m_panes[command]->setFloating(false);  // back in its dock
    m_panes[command]->show();
  }
  m_shownBeforeRun.clear();
}

void CMainFrame::placeAtPageCentre(const project::LibraryEntry& entry) {
  views::CChildFrame* page = activePage();
  project::ProjectState& state = session().state();
  if (!page || state.running || state.busy) return;
  // A component of the operator interface alone (the alarm banner) has nowhere to go in the
  // design view: the page shows its operator interface for it.
  if (entry.inOperate && !entry.inDesign && !page->isOperatorShown()) page->switchInterface();
  views::CBasic* view = page->isOperatorShown() ? static_cast<views::CBasic*>(page->operate())
                                                : static_cast<views::CBasic*>(page->design());
  // On the 10-pixel raster a drop on the operator view uses.
  const QPoint centre(view->width() / 2 / 10 * 10, view->height() / 2 / 10 * 10);
  project::CCommon& common = session().common();
  common.clearSelection();
  const int placed = view->placeComponent(entry, centre);
  if (placed < 0) return;
  common.select(placed);
  state.modified = true;
  page->design()->redraw();
  page->operate()->update();
}

}  // namespace app
