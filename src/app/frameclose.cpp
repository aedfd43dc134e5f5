// Closing the main window: the save question and Close in its order.

#include <QCloseEvent>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include "app/frametimers.h"
#include "app/mainframe.h"
#include "platform/messagebox.h"
#include "platform/messages.h"
#include "platform/runmode.h"
#include "project/clipboard.h"
#include "project/common.h"
#include "project/configfiles.h"
#include "project/merge.h"
#include "project/pagerecord.h"
#include "project/projectstate.h"
#include "project/session.h"
#include "views/childframe.h"

namespace app {

namespace {

// A modified project with at least one component record has work to lose. An empty project never
// asks; a single placed component does (closing it unasked would lose it).
bool hasUnsavedWork(bool startedStandalone) {
  const project::ProjectState& state = project::projectState();
  return state.modified && project::CCommon::instance().recordCount() >= 1 &&
         !project::pageTable().empty() && !startedStandalone;
}

// Yes, No or Cancel.
int askSaveQuestion() {
  return platform::messageBox(QStringLiteral("Сохранить изменения в Stendor программе?"),
                              QStringLiteral("Внимание"),
                              platform::MB_YESNOCANCEL | platform::MB_ICONQUESTION);
}

}  // namespace

bool CMainFrame::askToSaveChanges() {
  auto& state = session().state();
  if (hasUnsavedWork(startedStandalone())) {
    const int answer = askSaveQuestion();
    if (answer != platform::IDYES && answer != platform::IDNO) return false;
    // Without a name, save falls back to the save-as dialog; a run without a desktop has none to
    // show, as if the dialog were cancelled.
    if (answer == platform::IDYES && !(platform::isHeadless() && state.projectPath.isEmpty()))
      onFileSave();
  }
  const QString& path = state.projectPath;
  if (!path.isEmpty() && path != u"Без Имени" && path != u".sdx") addRecentFile(path);
  return true;
}

bool CMainFrame::runCloseSequence() {
  auto& state = session().state();
  project::SaveConfigurationOnClose(*this, standaloneConfigurationFile());
  if (state.busy) return false;
  if (!askToSaveChanges()) return false;
  dataServerControl().callInt(3);
  for (const char* name : {"copy.tmp", project::kClipboardFileName, project::kMergeFileName})
    QFile::remove(workingFolder() + QLatin1String(name));
  m_clipboardFileExists = false;
  if (state.running) runCommand();
  // Only the extracted copy of an embedded project is a temporary project file of ours: a ".tmp"
  // file the user opened himself stays.
  project::removeStandaloneTemporaryFile(state.standaloneProjectFile);
  for (platform::UINT id = 0; id <= 29; ++id) platform::killTimer(handle(), id);
  dataServerControl().callInt(3);
  return true;
}

void CMainFrame::closeEvent(QCloseEvent* event) {
  if (runCloseSequence()) {
    saveWindowLayout();
    event->accept();
  } else {
    event->ignore();
  }
}

bool CMainFrame::confirmPageClose(QWidget* page) {
  auto* frame = dynamic_cast<views::CChildFrame*>(page);
  // A running project keeps its pages: the page refuses, nothing to save for.
  if (!frame || session().state().running || !hasUnsavedWork(startedStandalone())) return true;
  const project::CCommon& common = session().common();
  bool holdsComponents = false;
  for (int i = 0; i < common.recordCount() && !holdsComponents; ++i) {
    const project::PageView* view = common.record(i).hostView;
    holdsComponents = view && view->frameWindow() == frame->frameWindow();
  }
  if (!holdsComponents) return true;
  const int answer = askSaveQuestion();
  if (answer == platform::IDYES) onFileSave();
  return answer == platform::IDYES || answer == platform::IDNO;
}

}  // namespace app
