// Building a standalone program: the run command in compile mode, and --build.

#include "app/compilecommand.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QProcess>
#include <QStyle>
#include <QTimer>
#include <cstdio>

#include "app/commandlineproject.h"
#include "app/mainframe.h"
#include "platform/commandids.h"
#include "platform/messagebox.h"
#include "platform/runmode.h"
#include "project/projectstate.h"
#include "project/session.h"
#include "standalone/builder.h"

namespace app {

namespace {

// Two ways to the same builder call: one for the command line, which answers with printed lines
// and an exit status, and one for the window, which saves the project first and answers with
// message boxes. Both hand over a file path, so the window must save before it builds. The builder
// gets waitPainting as its way to wait.
constexpr int kRunCommand = platform::kCmdRunStop;

void printLine(FILE* out, const QString& text) {
  const QByteArray bytes = (text + u'\n').toUtf8();
  std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), out);
}

standalone::BuildOutcome build(const QString& projectFile) {
  return standalone::buildExecutable(QCoreApplication::applicationFilePath(), projectFile,
                                     standalone::kCopySettleMs, waitPainting);
}

}  // namespace

// The nested loop still runs timers and posted events, so program state can change before this
// returns.
void waitPainting(int ms) {
  QEventLoop loop;
  QTimer::singleShot(ms, &loop, &QEventLoop::quit);
  loop.exec(QEventLoop::ExcludeUserInputEvents);
}

int buildFromCommandLine(const QString& projectFile) {
  // A program built from a file that does not load would start with nothing.
  if (!commandLineProjectReadable(projectFile)) return 1;
  const standalone::BuildOutcome outcome = build(projectFile);
  for (const QString& m : outcome.messages) printLine(stderr, QStringLiteral("stendor: ") + m);
  if (outcome.result == standalone::BuildOutcome::Result::Built) {
    printLine(stdout, outcome.target);
    return 0;
  }
  // This result adds a line naming the target; other failures print just the builder's messages.
  if (outcome.result == standalone::BuildOutcome::Result::NotCopied)
    printLine(stderr,
              QStringLiteral("stendor: ") + outcome.target + QStringLiteral(": не записан"));
  return 1;
}

void CMainFrame::setCompileMode(bool on) {
  m_compileMode = on;
  QAction* run = m_commands->action(kRunCommand, this);
  run->setIcon(QApplication::style()->standardIcon(runButtonImage() == 13 ? QStyle::SP_FileIcon
                                                                          : QStyle::SP_MediaPlay));
  run->setData(runButtonImage());
}

void CMainFrame::buildStandaloneProgram() {
  buildAndOffer();
  // Whatever the build came to, the pane shows nothing of what it showed before.
  resetPropertiesPane();
}

void CMainFrame::buildAndOffer() {
  project::ProjectState& state = session().state();
  // A path whose file has vanished goes through save-as, like a project without a name.
  if (!state.projectPath.isEmpty() && QFileInfo::exists(state.projectPath))
    onFileSave();
  else
    onFileSaveAs();
  // Read only after the save, since save-as may have set a new path. A cancelled dialog leaves it
  // empty or pointing to no file, and the next check ends the build.
  const QString projectPath = state.projectPath;
  if (projectPath.isEmpty() || !QFileInfo::exists(projectPath)) return;
  const standalone::BuildOutcome outcome = build(projectPath);
  // Cleared whatever the outcome, before the first message box.
  state.running = false;
  for (const QString& m : outcome.messages) platform::messageBox(m);
  if (outcome.result != standalone::BuildOutcome::Result::Built) return;
  const int answer = platform::messageBox(
      QStringLiteral("Подготовлен исполняемый модуль программы: ") + outcome.target +
          QStringLiteral(", Запустить программу?"),
      QStringLiteral("Внимание"), platform::MB_YESNO | platform::MB_ICONQUESTION);
  if (answer != platform::IDYES) return;
  // Recorded on Yes even in a headless run, where nothing is started.
  m_startedProgram = outcome.target;
  // The program starts in the project's folder, whatever folder the target is in.
  if (!platform::isHeadless())
    QProcess::startDetached(outcome.target, {}, QFileInfo(projectPath).absolutePath());
}

}  // namespace app
