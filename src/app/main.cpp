// The Stendor program: the editor on the desktop, and headless inspection for scripts and tests.

#include <unistd.h>
#include <QApplication>
#include <QFileInfo>
#include <QScreen>
#include <QTimer>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "app/automationdocument.h"
#include "app/commandline.h"
#include "app/commandlineproject.h"
#include "app/compilecommand.h"
#include "app/headlessrun.h"
#include "app/historyfeed.h"
#include "app/mainframe.h"
#include "app/qttranslations.h"
#include "app/setup.h"
#include "app/singleinstance.h"
#include "app/stallwatchdog.h"
#include "platform/messagebox.h"
#include "platform/runmode.h"
#include "platform/widgets/qtmessagebox.h"
#include "project/projectstate.h"
#include "remote/dbus/documentservice.h"
#include "remote/dbus/servicefile.h"
#include "runtime/valuetrace.h"
#include "standalone/embeddedstart.h"
#include "webauth/webusercommand.h"

namespace {

void printUtf8(FILE* out, const QString& text) {
  const QByteArray bytes = text.toUtf8();
  std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), out);
}

QStringList argumentList(int argc, char** argv) {
  QStringList list;
  for (int i = 0; i < argc; ++i) list << QString::fromLocal8Bit(argv[i]);
  return list;
}

// The program's own file, as written on disk.
QString programFile() {
  std::error_code error;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? QString() : QString::fromStdString(self.string());
}

// Pictures need OSMesa ahead of the system GL, which only a program of their own can promise.
int startRenderer(const QStringList& arguments) {
  std::vector<std::string> words{"stendor-render"};
  for (const QString& a : arguments) words.push_back(a.toLocal8Bit().toStdString());
  std::vector<char*> forwarded;
  for (std::string& w : words) forwarded.push_back(w.data());
  forwarded.push_back(nullptr);
  const std::string self =
      std::filesystem::canonical("/proc/self/exe").parent_path() / "stendor-render";
  execv(self.c_str(), forwarded.data());
  std::perror("stendor: cannot start stendor-render");
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  // Whether this program carries a project is decided from its own file, before anything else.
  standalone::setEmbeddedStart(standalone::detectEmbeddedProject(programFile()));
  const standalone::EmbeddedStart& embedded = standalone::embeddedStart();
  // The extracted project lives as long as this run, whichever way main ends.
  const struct ExtractedProjectRemoval {
    ~ExtractedProjectRemoval() { standalone::removeExtractedProject(standalone::embeddedStart()); }
  } extractedProjectRemoval;
  standalone::removeExtractedProjectOnSignals(embedded);

  // The arguments are read once, before Qt starts: whether there is a window decides the platform.
  app::CommandLine cl = app::parseCommandLine(argumentList(argc, argv), embedded.standalone);
  if (!cl.error.isEmpty()) {
    printUtf8(stderr, QStringLiteral("stendor: ") + cl.error +
                          QStringLiteral(" (usage: stendor --help)\n"));
    return 2;
  }
  if (cl.help) {
    printUtf8(stdout, app::commandLineHelp());
    return 0;
  }
  if (cl.version) {
    printUtf8(stdout, QStringLiteral("stendor " STENDOR_VERSION "\n"));
    return 0;
  }
  if (cl.render) return startRenderer(cl.renderArguments);
  // Reading a history needs no host, no modules and no display.
  if (!cl.historyCsvUrl.isEmpty()) return app::exportHistoryCsv(cl.historyCsvUrl, cl.historyQuery);
  // Managing web users needs only the profile.
  if (!cl.addWebUser.isEmpty()) return webauth::runAddWebUser(cl.addWebUser, cl.webUserRole);
  if (!cl.removeWebUser.isEmpty()) return webauth::runRemoveWebUser(cl.removeWebUser);
  if (cl.headlessMode()) app::prepareHeadlessEnvironment();
  QApplication application(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Stendor2"));
  QApplication::setApplicationVersion(QStringLiteral(STENDOR_VERSION));
  app::installQtTranslations(application);
  const app::StallWatchdog stallWatchdog;  // soak runs measure the UI thread's stalls
  // Soak runs check the values that flowed against what their peers sent.
  const QString valueTrace = qEnvironmentVariable("STENDOR_VALUE_TRACE");
  if (!valueTrace.isEmpty() && !runtime::openValueTrace(valueTrace))
    printUtf8(stderr,
              QStringLiteral("stendor: cannot write the value trace ") + valueTrace + u'\n');
  platform::setHeadless(cl.headlessMode());
  if (embedded.standalone) {
    project::ProjectState& state = project::projectState();
    state.standaloneMode = true;
    state.compileParams = embedded.params;
  }

  if (cl.setup) {
    const app::SetupResult r = app::runSetup();
    for (const QString& f : r.registered)
      printUtf8(stdout, QStringLiteral("registered ") + f + u'\n');
    for (const QString& f : r.failures)
      printUtf8(stderr, QStringLiteral("not registered: ") + f + u'\n');
    return r.ok ? 0 : 1;
  }

  if (cl.registerServer || cl.unregisterServer) {
    QString why;
    const bool ok = cl.registerServer ? remote::installServiceFile(programFile(), &why)
                                      : remote::removeServiceFile();
    if (ok)
      printUtf8(stdout, (cl.registerServer ? QStringLiteral("registered ")
                                           : QStringLiteral("unregistered ")) +
                            remote::serviceFilePath() + u'\n');
    else
      printUtf8(stderr, QStringLiteral("stendor: ") + why + u'\n');
    return ok ? 0 : 1;
  }

  // As an installer would: a fresh STENDOR_HOME works without a separate setup step.
  app::runSetup();

  platform::QtMessageBoxPresenter presenter;
  if (!platform::isHeadless()) platform::setMessageBoxPresenter(&presenter);
  for (const QString& message : embedded.messages) {
    // Also where a headless run, or a start without a window, can read it.
    printUtf8(stderr, QStringLiteral("stendor: ") + message + u'\n');
    platform::messageBox(message);
  }

  // A standalone program runs once per executable name (the main program is exempt).
  app::SingleInstance instance;
  if (embedded.standalone) {
    const QString name = QFileInfo(embedded.executablePath).fileName();
    if (app::SingleInstance::isLimited(name) && !instance.acquire(name)) {
      platform::messageBox(QStringLiteral("Нельзя запустить ещё одну копию проекта."));
      return 0;
    }
  }

  if (!cl.buildFile.isEmpty()) return app::buildFromCommandLine(cl.buildFile);
  if (cl.runEmbedded) {
    // A check run starts from the embedded project itself, never from a saved configuration.
    cl.runFile = embedded.extractedPath;
    if (cl.dumpAfterRun) cl.dumpFile = cl.runFile;
  }
  if (app::isHeadlessMode(cl)) {
    QByteArray output;
    const int code = app::runHeadlessMode(cl, output);
    std::fwrite(output.constData(), 1, static_cast<size_t>(output.size()), stdout);
    return code;
  }
  // A file named for the headless frame must be there: a script hears why not.
  if (platform::isHeadless() && !cl.projectFile.isEmpty() &&
      !app::commandLineFileReadable(cl.projectFile))
    return 1;

  app::CMainFrame frame;
  frame.setStartedForAutomation(cl.automation);
  if (!frame.create()) return 1;
  // Other programs of the user's session reach the document object over D-Bus; a second
  // Stendor finds the name taken and runs without one.
  app::AutomationDocument document(frame);
  remote::DocumentService automationObject(document);
  if (!platform::isHeadless()) automationObject.start();

  // A file given on the command line opens through the document, as the shell would open it. A
  // built program opens its own project once the window exists (timer 23).
  if (!embedded.standalone && !cl.automation) {
    if (!cl.projectFile.isEmpty())
      frame.openDocument(cl.projectFile);
    else
      frame.newPage();
  }
  frame.updateTitle();
  if (platform::isHeadless()) return 0;
  // Started for automation, the window waits for the client's ShowWin.
  if (!embedded.standalone && !cl.automation) frame.show();
  // A picture of the window is taken unattended: no question waits for an answer there.
  if (!embedded.standalone && !cl.automation && cl.projectFile.isEmpty() &&
      cl.screenshotFile.isEmpty())
    frame.offerUntitledAutosave();
  if (!cl.screenshotFile.isEmpty()) {
    // Once the window is shown and the project open: a picture of the main window, then quit.
    QTimer::singleShot(cl.quitAfterMs, &frame, [&frame, file = cl.screenshotFile] {
      // What the screen shows: the design view's OpenGL surface is a window of its own, which
      // a widget grab leaves out.
      const bool saved = frame.screen()->grabWindow(frame.winId()).save(file, "PNG");
      QApplication::exit(saved ? 0 : 1);
    });
  }
  const int code = QApplication::exec();
  frame.removeOwnUntitledAutosave();  // a normal exit leaves nothing to recover
  return code;
}
