#include "app/host.h"

#include <QCoreApplication>
#include <cstdio>

#include "app/frametimers.h"
#include "app/historyfeed.h"
#include "app/scriptdialogs.h"
#include "opc/programclient.h"
#include "platform/journalfile.h"
#include "platform/messagebox.h"
#include "platform/messages.h"
#include "platform/profile.h"
#include "platform/registrystore.h"
#include "platform/usermessages.h"
#include "platform/widgets/windowops.h"
#include "project/common.h"
#include "project/filelinks.h"
#include "project/library.h"
#include "project/pagerecord.h"
#include "project/projectloader.h"
#include "project/projectstate.h"
#include "project/session.h"
#include "project/stackingorder.h"
#include "runtime/contactmonitor.h"
#include "runtime/linkprotocol.h"
#include "runtime/serverlists.h"
#include "runtime/sharedbuffers.h"
#include "services/ids/serviceids.h"
#include "undo/history.h"
#include "views/childframe.h"
#include "views/mainframewindow.h"
#include "views/restack.h"

namespace app {

namespace {

// The child ids have a gap, so an id cannot be computed from the slot index: slot 1 is 33997 but
// slot 2 is 33995.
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

Host::Host()
    : m_titleTicker([this] { platform::setTimer(handle(), timer::kTitle, 20); },
                    [this] { platform::killTimer(handle(), timer::kTitle); }) {
  // Undoing makes records again as this document's loader makes them.
  undo::setEditHost(this);
}

// Virtual calls made from here reach Host's own versions, so a derived class that needs its
// overrides during the teardown must call shutDown() earlier, from its own destructor.
Host::~Host() {
  shutDown();
}

void Host::shutDown() {
  if (m_shuttingDown) return;
  // From here on nothing is delivered to this host: discarding the project delivers the posted
  // messages, and an open request among them must not reopen a project on a host going away.
  m_shuttingDown = true;
  stopServerWatch();
  if (session().state().running) runCommand();
  opc::stopWithProject(session().common());
  if (runtime::hostServices() == this) runtime::setHostServices(nullptr);
  if (undo::editHost() == this) undo::setEditHost(nullptr);
  discardProject();
  for (auto& u : m_units) u.destroy();
  m_dataServer.destroy();
  m_path.destroy();
  m_journal.destroy();
}

bool Host::create() {
  views::setMainFrameWindow(handle());
  startScriptHost(handle());
  if (!m_journal.create(services::kJournalClsid, handle(), 0))
    journal(2, project::kJournalErrorCode,
            QStringLiteral("Невозможно создать журнал: ") + m_journal.failureReason());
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
    journal(2, project::kJournalErrorCode, m_path.failureReason());
  }
  runtime::setHostServices(this);
  if (!m_dataServer.create(services::kDataServerClsid, handle(), 33999, this)) {
    journal(1, project::kJournalErrorCode,
            QStringLiteral(
                "Невозможно создать ActiveX компонент SRV.ocx, программа Stendor.exe закрыта."));
    journal(1, project::kJournalErrorCode, m_dataServer.failureReason());
    return false;
  }
  m_dataServer.callInt(2);
  for (int i = 0; i < 6; ++i) {
    if (!m_units[i].create(kUnitSlots[i].clsid, handle(), kUnitSlots[i].childId, this)) {
      journal(1, project::kJournalErrorCode,
              QStringLiteral(
                  "Невозможно создать ActiveX компонент Unit.ocx, программа Stendor.exe закрыта."));
      journal(1, project::kJournalErrorCode, m_units[i].failureReason());
      return false;
    }
  }
  startServerWatch();
  loadLibrary();
  startFrameTimers();
  feedback().updateTitle();
  platform::profile::writeInt(QString::fromLatin1(platform::profile::kSettingsSection),
                              QStringLiteral("bScrollLines"), 0);
  platform::profile::writeInt(QString::fromLatin1(platform::profile::kSettingsSection),
                              QStringLiteral("bGridLinkage"), 0);
  m_dataServer.callInt(55);
  return true;
}

void Host::loadLibrary() {
  project::library().load(
      m_workingFolder,
      [this](int level, std::uint32_t code, const QString& text) { journal(level, code, text); });
  // Set whatever load() reported, so openProjectMessage() does not load the library again.
  m_libraryLoaded = true;
}

views::CChildFrame* Host::newPage() {
  return new views::CChildFrame(session());
}

// Plain new throws instead of returning null, so false can come only from an override of
// newPage().
bool Host::executeNewPage() {
  return newPage() != nullptr;
}

void Host::discardProject() {
  auto& state = session().state();
  state.closing = true;
  // Every widget's destructor searches the posted-event queue for its own events: deliver them
  // first, so closing a large project does not scan a long queue once per control.
  QCoreApplication::sendPostedEvents();
  runtime::ClearServerLists();
  runtime::stopContactMonitor();  // it names records of the project that goes
  if (project::SessionAttachment* history = session().editHistory()) history->recordsReplaced();
  session().common().clear();
  session().alarms().clear();  // they name records of the project that goes
  runtime::releaseSharedBuffers();
  deletePageFrames();
  state.closing = false;
}

void Host::deletePageFrames() {
  std::vector<views::CChildFrame*> frames;
  for (project::PageRecord& page : session().pages())
    if (auto* frame = dynamic_cast<views::CChildFrame*>(page.frame)) frames.push_back(frame);
  // All of them go: one by one, each frame's record erased from the front moved all the others.
  session().pages().clear();
  for (views::CChildFrame* frame : frames) delete frame;
}

void Host::journal(int level, std::uint32_t code, const QString& text) {
  if (m_journal.hasWindow()) {
    m_journal.writeMessage(level, code, text);
  } else {
    // Without the journal control (its module is missing) the entry still reaches the journal's
    // file, and stderr, which is all a start that fails for it has to say why.
    static platform::JournalFile file;
    file.write(level, code, text);
    const QByteArray echo = platform::JournalFile::echoLine(level, code, text);
    std::fwrite(echo.constData(), 1, static_cast<size_t>(echo.size()), stderr);
  }
  m_journalEntries.push_back({level, code, text});
  if (m_journalEntries.size() > kMaxJournalEntries) m_journalEntries.pop_front();
}

void Host::beginFileLink(int record, int contact) {
  project::BeginFileLink(session(), record, contact);
}

void Host::finishFileLink(int first, int second, int secondContact) {
  project::CCommon& common = session().common();
  project::FinishFileLink(session(), first, second, secondContact,
                          [&common](int link) { runtime::AnnounceLink(common, link); });
}

void Host::startStackingOrder() {
  project::startStackingOrder(session().common(), views::restackWindows);
}

void Host::showPageFrames() {
  // The page table names the pages in order: no search per page.
  for (const project::PageRecord& page : session().pages())
    if (auto* frame = dynamic_cast<views::CChildFrame*>(page.frame))
      frame->setWindowTitle(page.name);
}

void Host::restartPageCheckTimer() {
  platform::setTimer(handle(), timer::kPageCheck, 500, platform::TimerMode::SingleShot);
}

// Falls back to the built-in headless object, so callers need no null test.
project::UiFeedback& Host::feedback() {
  return m_feedback ? *m_feedback : m_headlessFeedback;
}

project::Session& Host::session() const {
  // The document is the program's: it serves whichever session is current.
  return project::Session::current();
}

// Only sets a flag; nothing is torn down here. The watch thread posts WM_CLOSE instead of calling
// this, so the flag is written where messages are handled.
void Host::requestClose() {
  m_closeRequested = true;
}

platform::LRESULT Host::windowProc(platform::UINT message, platform::WPARAM wParam,
                                   platform::LPARAM lParam) {
  if (m_shuttingDown) return 0;
  switch (message) {
    case platform::WM_TIMER:
      onFrameTimer(static_cast<platform::UINT>(wParam));
      return 0;
    case platform::kMsgOpenProject:
      openProjectMessage(wParam);
      return 0;
    case platform::kMsgRebuildProjectPane:
      feedback().refillProjectPane();
      return 0;
    case platform::kMsgShowProperties:
    case platform::kMsgCopySelection:
    case platform::kMsgPasteAtPoint:
    case platform::kMsgOpcItemValue:
      opc::deliverArrivedValues(session().common());
      return 0;
    case platform::kMsgRefreshOpcInputs:
      opc::refreshOpcInputs(session().common());
      return 0;
    case platform::kMsgCloseByAutomation:
      platform::messageBox(QStringLiteral("close by automation"));
      requestClose();
      return 0;
    case platform::kMsgStoreValue:
      m_storedValue = static_cast<std::int64_t>(wParam);
      return 1;
    case platform::kMsgFrameIdle:
      return 0;
    case platform::WM_CLOSE:
      requestClose();
      return 0;
    case platform::kMsgZOrderChanged:
      // The stacking-order pass renumbers SortIndex.
      startStackingOrder();
      return 0;
    default:
      return platform::MessageTarget::windowProc(message, wParam, lParam);
  }
}

}  // namespace app
