#include "app/mainframe.h"

#include "app/alarmstatus.h"
#include "app/framestyle.h"
#include "app/pagearea.h"
#include "app/ribbon.h"
#include "app/splashwindow.h"
#include "app/webserving.h"

#include <QApplication>
#include <QDockWidget>
#include <QFileDialog>
#include <QLabel>
#include <QProgressBar>
#include <QStatusBar>

#include "app/helptopic.h"
#include "app/helpwindow.h"
#include "panes/classview.h"
#include "panes/projectview.h"
#include "platform/commandids.h"
#include "platform/profile.h"
#include "platform/runmode.h"
#include "project/pagerecord.h"
#include "project/projectstate.h"
#include "project/projectwriter.h"
#include "project/session.h"
#include "standalone/embeddedstart.h"
#include "undo/history.h"
#include "views/childframe.h"
#include "views/framehooks.h"

namespace app {

CMainFrame::CMainFrame()
    : m_pageArea(new PageArea(this)),
      m_progress(new QProgressBar(this)),
      m_statusText(new QLabel(QStringLiteral("Строка состояния"), this)) {
  setFeedback(this);
  // Owned by the frame: the style of its separators only, its children keep the application's.
  auto* style = new FrameStyle;
  style->setParent(this);
  setStyle(style);
  setCentralWidget(m_pageArea);
  setAcceptDrops(true);  // project files (framedrop.cpp)
  m_pageArea->confirmClose = [this](QWidget* page) { return confirmPageClose(page); };
  createDocks();
  m_progress->setAccessibleName(QStringLiteral("Прогресс бар"));
  m_progress->hide();
  statusBar()->addWidget(m_statusText, 1);
  statusBar()->addPermanentWidget(m_progress);
  m_alarmStatus = new AlarmStatus(session(), this);
  connect(m_alarmStatus, &QToolButton::clicked, this, [this] { showAlarmPane(); });
  // A run hides the status bar; a new alarm brings it back, or the operator would not see it.
  m_alarmStatus->onNewAlarm = [this] {
    if (session().state().running && statusBar()->isHidden()) statusBar()->show();
  };
  statusBar()->addPermanentWidget(m_alarmStatus);
  resize(1200, 800);
}

CMainFrame::~CMainFrame() {
  // While the window and its page frames still exist.
  shutDown();
  // Child widgets still alive here are destroyed by the Qt base class after this body, when
  // CMainFrame's own members are gone. The hooks, panes and feedback are therefore detached now,
  // before anything can call back into a half-destroyed frame.
  views::setFrameHooks({});
  releasePanes();
  setFeedback(nullptr);
  // The QPointer is null if the splash window has already gone, and deleting null does nothing.
  delete m_splash;  // a top-level window of its own: not deleted with the frame
}

bool CMainFrame::create() {
  // The splash window, for five seconds (not in headless runs).
  if (!platform::isHeadless() && !m_startedForAutomation) {
    m_splash = new SplashWindow;
    m_splash->show();
  }
  if (!Host::create()) return false;
  watchSystemClipboard();
  createCommands();
  applyStandaloneFrameRules();
  restoreWindowLayout();
  m_recentFiles.read();
  return true;
}

views::CChildFrame* CMainFrame::newPage() {
  auto* frame = new views::CChildFrame(session(), m_pageArea->pageParent());
  frame->setAttribute(Qt::WA_DeleteOnClose);
  m_pageArea->addPage(frame);
  // A new page comes forward filling the area; pages of a project being opened wait for its end.
  if (!platform::isHeadless() && !session().state().loading) m_pageArea->setCurrentPage(frame);
  return frame;
}

void CMainFrame::deletePageFrames() {
  session().pages().clear();  // all pages go: none erases its record from the front one by one
  m_pageArea->deleteAllPages();
}

// The central widget's size leaves out the docks and status bar. Without one the result is an
// invalid size, -1 × -1, not 0 × 0.
QSize CMainFrame::clientSize() const {
  const QWidget* client = centralWidget();
  return client ? client->size() : QSize();
}

void CMainFrame::showWindow() {
  if (!platform::isHeadless()) show();
}

void CMainFrame::requestClose() {
  Host::requestClose();
  // Sends a close event, so the closeEvent override runs just as for the window's close box.
  close();
}

void CMainFrame::beginLoadingLook() {
  // Qt stacks override cursors: each call here needs one endLoadingLook(), or the wait cursor
  // stays.
  if (!platform::isHeadless()) QApplication::setOverrideCursor(Qt::WaitCursor);
  m_progress->show();
}

void CMainFrame::endLoadingLook() {
  m_progress->hide();
  if (!platform::isHeadless()) QApplication::restoreOverrideCursor();
}

void CMainFrame::setProgressRange(int maximum) {
  // A maximum of 0 makes Qt show a busy bar without a position.
  m_progress->setRange(0, maximum);
}
void CMainFrame::setProgressPosition(int position) {
  // Qt ignores a value outside the current range, so setProgressRange() has to come first.
  m_progress->setValue(position);
}
void CMainFrame::setStatusText(const QString& text) {
  m_statusText->setText(text);
}

QString CMainFrame::statusText() const {
  return m_statusText->text();
}
void CMainFrame::setRibbonSizeBoxes(int cx, int cy) {
  setRibbonSizeTexts(QString::number(cx), QString::number(cy));
}

void CMainFrame::setRibbonSizeTexts(const QString& cx, const QString& cy) {
  // The texts are kept even while there is no ribbon, since ribbonWidthText() and
  // ribbonHeightText() answer from them and not from the boxes.
  m_ribbonCx = cx;
  m_ribbonCy = cy;
  if (m_ribbon) m_ribbon->setSizeTexts(cx, cy);
}

void CMainFrame::setSavingLook(bool saving) {
  m_progress->setVisible(saving);
  if (platform::isHeadless()) return;
  // Stacked like the loading cursor, so calls with true and false must come in pairs.
  if (saving)
    QApplication::setOverrideCursor(Qt::WaitCursor);
  else
    QApplication::restoreOverrideCursor();
}

void CMainFrame::onFileSave() {
  const QString& path = session().state().projectPath;
  if (path.isEmpty()) return onFileSaveAs();
  if (project::SaveProject(*this, path)) noteSaved();
}

void CMainFrame::onFileSaveAs() {
  auto& state = session().state();
  // The current path without its extension, split into folder and name.
  const QString stem = state.projectPath.left(std::max<qsizetype>(0, state.projectPath.size() - 4));
  const qsizetype slash = stem.lastIndexOf(u'/');
  const QString folder = slash >= 0 ? stem.left(slash) : QString();
  const QString name = slash >= 0 ? stem.mid(slash + 1) : stem;
  const QString proposal = pathService().proposeFileName(folder, name);
  QString chosen = QFileDialog::getSaveFileName(this, QStringLiteral("Сохранение файла"),
                                                proposal.isEmpty() ? folder : proposal,
                                                QStringLiteral("Файл проекта Stendor 3.2 (*.sdx)"));
  if (chosen.isEmpty()) return;
  platform::profile::writeString(QString::fromLatin1(platform::profile::kSettingsSection),
                                 QStringLiteral("LastPath"), chosen);
  if (!chosen.contains(QStringLiteral(".sdx"))) chosen += QStringLiteral(".sdx");
  state.projectPath = chosen;
  if (project::SaveProject(*this, chosen)) noteSaved();
  updateTitle();
  update();
}

QString CMainFrame::windowTitleText() const {
  // A built program names itself, not the temporary copy of its project.
  return QStringLiteral("SCADA-система STENDOR") + u' ' +
         (startedStandalone() ? standalone::embeddedStart().executablePath
                              : session().state().projectPath);
}

void CMainFrame::updateTitle() {
  // The mark of unsaved edits goes at the end; a "[*]" of the path itself stays as it is.
  setWindowTitle(QString(windowTitleText()).replace(QLatin1String("[*]"), QLatin1String("[*][*]")) +
                 QLatin1String("[*]"));
  refreshModifiedMark();
}

bool CMainFrame::hasUnsavedEdits() const {
  const project::ModifiedFlag& modified = session().state().modified;
  return modified && modified.edits != m_editsAtSave;
}

void CMainFrame::noteSaved() {
  m_editsAtSave = session().state().modified.edits;
  if (undo::History* history = undo::History::of(session())) history->noteSaved();
  refreshModifiedMark();
}

void CMainFrame::refreshModifiedMark() {
  // Only a title with its place for the mark can show it.
  if (windowTitle().endsWith(QLatin1String("[*]"))) setWindowModified(hasUnsavedEdits());
}

void CMainFrame::showPageFrames() {
  Host::showPageFrames();
  // The empty check also guards back() below, which is undefined on an empty list.
  if (platform::isHeadless() || m_pageArea->pages().empty()) return;
  // Every page has its tab; the last one comes forward, as if each had been activated in turn.
  m_pageArea->setCurrentPage(m_pageArea->pages().back());
}

void CMainFrame::showHelp() {
  m_lastHelpPage = helpPage(workingFolder(), helpTopic(session().common()));
  if (platform::isHeadless()) return;
  if (!m_helpWindow) m_helpWindow = new HelpWindow(this);
  m_helpWindow->showPage(m_lastHelpPage);
}

namespace {

// Stands in for a pane's contents; asks for the pane's initial size, so the dock opens wide enough
// for its caption.
class PanePlaceholder : public QWidget {
 public:
  PanePlaceholder(QSize initial, QWidget* parent) : QWidget(parent), m_initial(initial) {}
  // A plain QWidget without a layout has no valid size hint, so the dock would get no width from
  // it.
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
  } docks[] = {{platform::kCmdLibraryPane, "Перечень компонентов ВП", Qt::LeftDockWidgetArea},
               {platform::kCmdProjectPane, "Компоненты в проекте", Qt::LeftDockWidgetArea},
               {platform::kCmdWatchPane, "Окно отладки", Qt::BottomDockWidgetArea},
               {platform::kCmdAlarmPane, "Тревоги", Qt::BottomDockWidgetArea},
               {platform::kCmdPropertiesPane, "Настраиваемые свойства", Qt::RightDockWidgetArea}};
  for (const auto& d : docks) {
    auto* dock = new QDockWidget(QString::fromUtf8(d.title), this);
    dock->setObjectName(QString::fromUtf8(d.title));
    QWidget* pane = createPane(d.command);
    dock->setWidget(pane ? pane : new PanePlaceholder(initial, dock));
    addDockWidget(d.area, dock);
    const bool across = d.area == Qt::LeftDockWidgetArea || d.area == Qt::RightDockWidgetArea;
    resizeDocks({dock}, {across ? initial.width() : initial.height()},
                across ? Qt::Horizontal : Qt::Vertical);
    m_panes[d.command] = dock;
  }
  // The alarms share the bottom with the watch, behind it until asked for (the status bar's count).
  tabifyDockWidget(m_panes[platform::kCmdAlarmPane], m_panes[platform::kCmdWatchPane]);
}

void CMainFrame::loadLibrary() {
  QApplication::setOverrideCursor(Qt::WaitCursor);
  Host::loadLibrary();
  // The tree is rebuilt after the host's load so that it shows the new library. m_classView is
  // used unchecked, so the library pane must exist by now.
  m_classView->rebuild();
  QApplication::restoreOverrideCursor();
}

void CMainFrame::refillProjectPane() {
  // The project pane is filled from the library pane's full tree, so after a library load that
  // tree has to be rebuilt first.
  m_projectView->rebuild(m_classView->fullTree());
}

}  // namespace app
