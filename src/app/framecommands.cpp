// The main frame's side of its commands: the active page, panes, styles, the open dialog.

#include <QApplication>
#include <QDockWidget>
#include <QFileDialog>
#include <QFileInfo>
#include <QPalette>
#include <QProcess>
#include <QStyle>
#include <QStyleFactory>
#include <QTimer>
#include <algorithm>

#include "app/frametimers.h"
#include "app/mainframe.h"
#include "app/pagearea.h"
#include "app/ribbon.h"
#include "app/visualstyle.h"
#include "panes/propertieswnd.h"
#include "platform/commandids.h"
#include "platform/messages.h"
#include "platform/profile.h"
#include "platform/runmode.h"
#include "project/autosave.h"
#include "project/common.h"
#include "project/pagerecord.h"
#include "project/projectloader.h"
#include "project/projectstate.h"
#include "project/session.h"
#include "views/childframe.h"
#include "views/framehooks.h"
#include "views/stendor2view.h"
#include "views/stendor2viewoperate.h"

namespace app {

namespace {
const QString kFrameSettings = QString::fromLatin1(platform::profile::kSettingsSection);
}  // namespace

void CMainFrame::createCommands() {
  m_commands = std::make_unique<CommandTable>(*this);
  setCompileMode(m_compileMode);  // the run button's image, before the ribbon shows it
  if (!session().state().standaloneMode) {
    m_ribbon = new Ribbon(*this);
    setMenuWidget(m_ribbon);
  }
  // Accelerators work wherever the focus is in the main window.
  for (int id : {platform::kCmdHelp,         platform::kCmdSwitchInterface,
                 platform::kCmdEditCopy,     platform::kCmdEditCut,
                 platform::kCmdEditPaste,    platform::kCmdNewPage,
                 platform::kCmdOpenProject,  platform::kCmdSave,
                 platform::kCmdRunStop,      platform::kCmdNextPage,
                 platform::kCmdAlignLeft,    platform::kCmdAlignCentres,
                 platform::kCmdAlignRight,   platform::kCmdAlignTop,
                 platform::kCmdAlignMiddles, platform::kCmdAlignBottom,
                 platform::kCmdSameWidth,    platform::kCmdSameHeight,
                 platform::kCmdEditUndo,     platform::kCmdEditRedo})
    addAction(m_commands->action(id, this));
  watchTextBoxUndoKeys();
  // The ribbon's update rules, evaluated every 250 ms while events keep the program busy: only
  // they change what the rules look at.
  auto* refresh = new QTimer(this);
  m_commandTicker = std::make_unique<WakeTicker>([refresh] { refresh->start(250); },
                                                 [refresh] { refresh->stop(); });
  QObject::connect(refresh, &QTimer::timeout, this, [this] {
    m_commands->refresh();
    refreshModifiedMark();
    m_commandTicker->ticked();
  });
  m_commandTicker->setWanted(true);
  installViewHooks();
}

// The page submenu the views' page menu starts with (without its first item there).
void CMainFrame::installViewHooks() {
  views::FrameHooks hooks;
  hooks.pageSubmenu = [this] {
    views::Menu menu;
    for (int id : {platform::kCmdNewPage, platform::kCmdSwitchInterface, platform::kCmdSelectAll}) {
      const Command* c = m_commands->find(id);
      if (!c) continue;
      views::MenuItem item;
      item.command = id;
      item.text = QString(c->text).remove(QLatin1Char('&'));
      item.enabled = m_commands->isEnabled(id);
      item.checked = m_commands->isChecked(id);
      menu.push_back(item);
    }
    return menu;
  };
  // The page menu's paste is the frame's paste at a point.
  hooks.enabled = [this](int id) {
    return m_commands->isEnabled(id == platform::kCmdPasteAtPoint ? platform::kCmdEditPaste : id);
  };
  hooks.clearProperties = [this] {
    if (m_properties) m_properties->reset();
  };
  hooks.reopenPage = [this](int index) -> project::PageFrame* {
    auto& pages = session().pages();
    if (index < 0 || index > static_cast<int>(pages.size())) return nullptr;
    views::CChildFrame* page = newPage();
    if (!page || pages.empty() || pages.back().frame != page) return nullptr;
    std::rotate(pages.begin() + index, pages.end() - 1, pages.end());
    m_pageArea->movePage(page, index);
    return page;
  };
  views::setFrameHooks(std::move(hooks));
}

views::CChildFrame* CMainFrame::activePage() const {
  return dynamic_cast<views::CChildFrame*>(m_pageArea->currentPage());
}

void CMainFrame::selectAllOfActivePage() {
  views::CChildFrame* page = activePage();
  if (!page) return;
  project::CCommon& common = session().common();
  common.clearSelection();
  const project::PageView* shown = page->isOperatorShown()
                                       ? static_cast<project::PageView*>(page->operate())
                                       : static_cast<project::PageView*>(page->design());
  for (int i = 0; i < common.recordCount(); ++i) {
    project::ComponentRecord& r = common.record(i);
    if (r.isLink || r.hostView != shown || (!r.control && !r.isGroupBox())) continue;
    common.select(i);
  }
  // The design view draws through its own OpenGL window, which a repaint of the frame leaves
  // as it was.
  page->design()->redraw();
  page->operate()->update();
}

void CMainFrame::switchActiveInterface() {
  if (views::CChildFrame* page = activePage()) page->switchInterface();
}

// A pane counts as shown unless it was hidden, so the check marks are right before the main
// window itself is shown.
bool CMainFrame::isPaneVisible(int command) const {
  auto it = m_panes.find(command);
  return it != m_panes.end() && !it->second->isHidden();
}

void CMainFrame::togglePane(int command) {
  auto it = m_panes.find(command);
  if (it == m_panes.end()) return;
  it->second->setVisible(it->second->isHidden());
}

void CMainFrame::repaintPages() {
  for (QWidget* page : m_pageArea->pages()) page->update();
}

void CMainFrame::activateNextPage() {
  m_pageArea->activateNextPage();
}

void CMainFrame::setVisualStyle(int id) {
  platform::profile::writeInt(kFrameSettings, QStringLiteral("ApplicationLook"), id);
  if (platform::isHeadless()) return;
  QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
  // The Office-like looks become tints of one style.
  QApplication::setPalette(visualStylePalette(id, QApplication::style()->standardPalette()));
}

void CMainFrame::closeAllWindows() {
  // The project is discarded here, before the window's close could ask about it.
  if (!askToSaveChanges()) return;
  auto& state = session().state();
  if (!state.projectPath.isEmpty()) m_recentFiles.add(state.projectPath);
  discardProject();
  // Nothing of the discarded project may remain: should this window live on (its close refused),
  // a save must ask for a name instead of overwriting the old file.
  state.projectPath.clear();
  updateTitle();
  if (!platform::isHeadless())
    QProcess::startDetached(QCoreApplication::applicationFilePath(), {}, installFolder());
  close();
}

// A project the user closed is the one he looks for among the recent documents. The temporary
// copy of an embedded project and merge files never are.
void CMainFrame::addRecentFile(const QString& path) {
  if (session().state().standaloneMode || !path.contains(QStringLiteral(".sdx")) ||
      !QFileInfo::exists(path))
    return;
  m_recentFiles.add(path);
}

void CMainFrame::onFileOpen() {
  QString folder = platform::profile::getString(kFrameSettings, QStringLiteral("LastPath"));
  if (folder.isEmpty()) folder = projectBaseFolder() + QStringLiteral("Projects/");
  const QString file = QFileDialog::getOpenFileName(this, QStringLiteral("Открытие файла"), folder,
                                                    QStringLiteral("Stendor 3.2(*.sdx)"));
  if (file.isEmpty()) return;
  platform::profile::writeString(kFrameSettings, QStringLiteral("LastPath"), file);
  if (session().common().recordCount() == 1) discardProject();
  platform::killTimer(handle(), timer::kAutosave);
  session().state().projectPath = file;
  project::OpenProjectOfferingAutosave(*this, configFolder(), file);
  updateTitle();
  update();
  platform::setTimer(handle(), timer::kAutosave, timer::kAutosaveMs);
}

}  // namespace app

namespace app {

void CMainFrame::applyStandaloneFrameRules() {
  const auto& state = session().state();
  if (!state.standaloneMode) return;
  const auto& cp = state.compileParams;
  if (cp.asDialog && !cp.asFullWindowMax) {
    setWindowFlag(Qt::WindowMaximizeButtonHint, false);
    setGeometry(0, 0, cp.cx, cp.cy);
  } else if (!cp.asDialog && cp.asFullWindowMax) {
    setWindowState(Qt::WindowFullScreen);
  }
}

void CMainFrame::resizeEvent(QResizeEvent* event) {
  QMainWindow::resizeEvent(event);
  const auto& state = session().state();
  const auto& cp = state.compileParams;
  if (state.standaloneMode && cp.asDialog && !cp.asFullWindowMax && size() != QSize(cp.cx, cp.cy))
    resize(cp.cx, cp.cy);
}

}  // namespace app
