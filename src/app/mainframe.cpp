#include "app/mainframe.h"

#include "app/pagearea.h"
#include "app/ribbon.h"
#include "app/splashwindow.h"

#include <QApplication>
#include <QFileDialog>
#include <QLabel>
#include <QProgressBar>
#include <QStatusBar>

#include "platform/messagebox.h"
#include "platform/messages.h"
#include "platform/profile.h"
#include "platform/registrystore.h"
#include "platform/runmode.h"
#include "platform/widgets/windowops.h"
#include "project/common.h"
#include "project/filelinks.h"
#include "project/ignorelist.h"
#include "project/pagerecord.h"
#include "project/projectloader.h"
#include "project/projectstate.h"
#include "project/projectwriter.h"
#include "project/stackingorder.h"
#include "services/serviceids.h"
#include "views/childframe.h"
#include "views/linkprotocol.h"
#include "views/mainframewindow.h"

namespace app {

namespace {

constexpr platform::UINT kTimerPageCheck = 27;

struct UnitSlot {
  const char* clsid;
  int childId;
};
// Created in this order; the first two serve as the filter and the formula server.
constexpr UnitSlot kUnitSlots[6] = {
    {services::kUnitClsid, 33998},       {services::kUnitClsid, 33997},
    {services::kUnitClientClsid, 33995}, {services::kUnitClsid, 33994},
    {services::kUnitClientClsid, 33993}, {services::kUnitClientClsid, 33992},
};

}  // namespace

CMainFrame::CMainFrame()
    : m_pageArea(new PageArea(this)),
      m_progress(new QProgressBar(this)),
      m_statusText(new QLabel(QStringLiteral("Строка состояния"), this)),
      m_componentCall(std::make_unique<platform::ManualResetEvent>(true)) {
  setCentralWidget(m_pageArea);
  createDocks();
  m_progress->setAccessibleName(QStringLiteral("Прогресс бар"));
  m_progress->hide();
  statusBar()->addWidget(m_statusText, 1);
  statusBar()->addPermanentWidget(m_progress);
  resize(1200, 800);
}

CMainFrame::~CMainFrame() {
  stopServerWatch();
  project::waitForStackingOrder();
  if (project::projectState().running) runCommand();
  if (views::hostServices() == this) views::setHostServices(nullptr);
  discardProject();
  for (auto& u : m_units) u.destroy();
  m_dataServer.destroy();
  m_path.destroy();
  m_journal.destroy();
}

bool CMainFrame::create() {
  views::setMainFrameWindow(handle());
  m_journal.create(services::kJournalClsid, handle(), 0);
  if (m_path.create(services::kPathServiceClsid, handle(), 0)) {
    m_installFolder = m_path.getPath(QStringLiteral("InstallLocation"));
    m_workingFolder = m_installFolder + QStringLiteral("scada/");
    m_projectBaseFolder = platform::registry::getString(platform::registry::Hive::LocalMachine,
                                                        QStringLiteral("SOFTWARE\\QOV\\MORVAT"),
                                                        QStringLiteral("DirScadaAppData"))
                              .value_or(QString());
    m_configFolder = m_path.getPath(QStringLiteral("DirConfig"));
  } else {
    journal(2, project::kJournalErrorCode,
            QStringLiteral("Невозможно создать ActiveX компонент QovPath.ocx"));
  }
  views::setHostServices(this);
  // The splash window, for five seconds (not in headless runs).
  if (!platform::isHeadless()) (new SplashWindow)->show();
  if (!m_dataServer.create(services::kDataServerClsid, handle(), 33999, this)) {
    journal(1, project::kJournalErrorCode,
            QStringLiteral(
                "Невозможно создать ActiveX компонент SRV.ocx, программа Stendor.exe закрыта."));
    return false;
  }
  m_dataServer.callInt(2);
  for (int i = 0; i < 6; ++i) {
    if (!m_units[i].create(kUnitSlots[i].clsid, handle(), kUnitSlots[i].childId, this)) {
      journal(1, project::kJournalErrorCode,
              QStringLiteral(
                  "Невозможно создать ActiveX компонент Unit.ocx, программа Stendor.exe закрыта."));
      return false;
    }
  }
  startServerWatch();
  createCommands();
  applyStandaloneFrameRules();
  loadLibrary();
  startFrameTimers();
  updateTitle();
  platform::profile::writeInt(QString::fromLatin1(platform::profile::kSettingsSection),
                              QStringLiteral("bScrollLines"), 0);
  platform::profile::writeInt(QString::fromLatin1(platform::profile::kSettingsSection),
                              QStringLiteral("bGridLinkage"), 0);
  m_recentFiles.read();
  m_dataServer.callInt(55);
  return true;
}

void CMainFrame::loadLibrary() {
  project::readIgnoreList(m_workingFolder);
  m_libraryLoaded = true;
}

views::CChildFrame* CMainFrame::newPage() {
  auto* frame = new views::CChildFrame(m_pageArea->pageParent());
  frame->setAttribute(Qt::WA_DeleteOnClose);
  m_pageArea->addPage(frame);
  // A new page comes forward filling the area; pages of a project being opened wait for its end.
  if (!platform::isHeadless() && !project::projectState().loading)
    m_pageArea->setCurrentPage(frame);
  return frame;
}

bool CMainFrame::executeNewPage() {
  return newPage() != nullptr;
}

void CMainFrame::discardProject() {
  auto& state = project::projectState();
  project::waitForStackingOrder();
  state.closing = true;
  // Every widget's destructor searches the posted-event queue for its own events: deliver them
  // first, so closing a large project does not scan a long queue once per control.
  QCoreApplication::sendPostedEvents();
  project::CCommon::instance().clear();
  m_pageArea->deleteAllPages();
  state.closing = false;
}

void CMainFrame::journal(int level, std::uint32_t code, const QString& text) {
  if (!m_journal.hasWindow()) return;
  m_journal.writeMessage(level, code, text);
  m_journalEntries.push_back({level, code, text});
}

void CMainFrame::beginLoadingLook() {
  if (!platform::isHeadless()) QApplication::setOverrideCursor(Qt::WaitCursor);
  m_progress->show();
}

void CMainFrame::endLoadingLook() {
  m_progress->hide();
  if (!platform::isHeadless()) QApplication::restoreOverrideCursor();
}

void CMainFrame::setProgressRange(int maximum) {
  m_progress->setRange(0, maximum);
}
void CMainFrame::setProgressPosition(int position) {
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
  m_ribbonCx = cx;
  m_ribbonCy = cy;
  if (m_ribbon) m_ribbon->setSizeTexts(cx, cy);
}

void CMainFrame::setSavingLook(bool saving) {
  m_progress->setVisible(saving);
  if (platform::isHeadless()) return;
  if (saving)
    QApplication::setOverrideCursor(Qt::WaitCursor);
  else
    QApplication::restoreOverrideCursor();
}

void CMainFrame::onFileSave() {
  const QString& path = project::projectState().projectPath;
  if (path.isEmpty()) return onFileSaveAs();
  if (project::SaveProject(*this, path)) addRecentFile(path);
}

void CMainFrame::onFileSaveAs() {
  auto& state = project::projectState();
  // The current path without its extension, split into folder and name.
  const QString stem = state.projectPath.left(std::max<qsizetype>(0, state.projectPath.size() - 4));
  const qsizetype slash = stem.lastIndexOf(u'/');
  const QString folder = slash >= 0 ? stem.left(slash) : QString();
  const QString name = slash >= 0 ? stem.mid(slash + 1) : stem;
  const QString proposal = m_path.proposeFileName(folder, name);
  QString chosen = QFileDialog::getSaveFileName(this, QStringLiteral("Сохранение файла"),
                                                proposal.isEmpty() ? folder : proposal,
                                                QStringLiteral("Файл проекта Stendor 3.2 (*.sdx)"));
  if (chosen.isEmpty()) return;
  platform::profile::writeString(QString::fromLatin1(platform::profile::kSettingsSection),
                                 QStringLiteral("LastPath"), chosen);
  if (!chosen.contains(QStringLiteral(".sdx"))) chosen += QStringLiteral(".sdx");
  state.projectPath = chosen;
  if (project::SaveProject(*this, chosen)) addRecentFile(chosen);
  updateTitle();
  update();
}

QString CMainFrame::windowTitleText() const {
  return QStringLiteral("SCADA-система STENDOR") + u' ' + project::projectState().projectPath;
}

void CMainFrame::updateTitle() {
  setWindowTitle(windowTitleText());
}

void CMainFrame::beginFileLink(int record, int contact) {
  project::BeginFileLink(record, contact);
}

void CMainFrame::finishFileLink(int first, int second, int secondContact) {
  project::FinishFileLink(first, second, secondContact, views::AnnounceLink);
}

void CMainFrame::startStackingOrder() {
  project::startStackingOrder([](platform::HWND w) { platform::bringWindowToTop(w); });
}

void CMainFrame::showPageFrames() {
  // The page table names the pages in order: no search per page.
  for (const project::PageRecord& page : project::pageTable())
    if (auto* frame = dynamic_cast<views::CChildFrame*>(page.frame))
      frame->setWindowTitle(page.name);
  if (platform::isHeadless() || m_pageArea->pages().empty()) return;
  // Every page has its tab; the last one comes forward, as if each had been activated in turn.
  m_pageArea->setCurrentPage(m_pageArea->pages().back());
}

void CMainFrame::restartPageCheckTimer() {
  platform::setTimer(handle(), kTimerPageCheck, 500, platform::TimerMode::SingleShot);
}

void CMainFrame::waitComponentCall() {
  m_componentCall->wait();
}
void CMainFrame::resetComponentCall() {
  m_componentCall->reset();
}
void CMainFrame::setComponentCall() {
  m_componentCall->set();
}
void CMainFrame::createComponentCallEvent() {
  m_componentCall = std::make_unique<platform::ManualResetEvent>(false);
  m_componentCall->set();
}

platform::LRESULT CMainFrame::windowProc(platform::UINT message, platform::WPARAM wParam,
                                         platform::LPARAM lParam) {
  if (message == platform::WM_TIMER) {
    onFrameTimer(static_cast<platform::UINT>(wParam));
    return 0;
  }
  if (message == platform::WM_USER + 218) {  // 0x4DA: open the document's project
    openProjectMessage(wParam);
    return 0;
  }
  switch (message) {
    case platform::WM_USER + 251:  // 0x4FB: show a record's properties (the properties pane)
    case platform::WM_USER + 254:  // 0x4FE: copy the selection
    case platform::WM_USER + 255:  // 0x4FF: paste at a point
    case platform::WM_USER + 270:  // 0x50E: refill the project pane
    case platform::WM_USER + 260:  // 0x504: an OPC item value
    case platform::WM_USER + 264:  // 0x508: refresh the OPC inputs
      // Handled by the panes, the clipboard and the OPC client once they exist.
      return 0;
    case platform::WM_USER + 257:  // 0x501: closed by automation
      platform::messageBox(QStringLiteral("close by automation"));
      m_closeRequested = true;
      close();
      return 0;
    case platform::WM_USER + 100:  // 0x464: a component hands over a value
      m_storedValue = static_cast<std::int64_t>(wParam);
      return 1;
    case platform::WM_USER + 402:  // 0x592
      return 0;
    default:
      break;
  }
  if (message == platform::WM_CLOSE) {
    m_closeRequested = true;
    close();
    return 0;
  }
  // The z-order changed: the stacking-order pass renumbers SortIndex.
  if (message == platform::WM_USER + 267) {
    startStackingOrder();
    return 0;
  }
  return platform::MessageTarget::windowProc(message, wParam, lParam);
}

}  // namespace app
