#include "app/headlessrun.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include "app/commandlineproject.h"
#include "app/frametimers.h"
#include "app/host.h"
#include "app/projectdump.h"
#include "platform/messages.h"
#include "project/projectloader.h"
#include "project/projectstate.h"

namespace app {

bool isHeadlessMode(const CommandLine& cl) {
  return !cl.convertIn.isEmpty() || !cl.runFile.isEmpty() || !cl.dumpFile.isEmpty();
}

int runHeadlessMode(const CommandLine& cl, QString& output) {
  Host host;
  if (!host.create()) return 1;
  // These modes open the file they name. A built program's own start (timer 23) would discard
  // that project in the run loop and load it a second time, from its saved configuration.
  platform::killTimer(host.handle(), timer::kStandaloneStart);

  if (!cl.convertIn.isEmpty()) return convertProject(host, cl.convertIn, cl.convertOut);

  if (!cl.runFile.isEmpty()) {
    if (!openCommandLineProject(host, cl.runFile)) return 1;
    host.runCommand();
    // The run goes on in the event loop, which sleeps while nothing happens.
    QEventLoop loop;
    QTimer::singleShot(cl.runForMs, &loop, &QEventLoop::quit);
    loop.exec();
    host.runCommand();
    QCoreApplication::processEvents();
    if (!cl.dumpFile.isEmpty()) output = dumpProject(host.journalEntries(), {true}) + u'\n';
    return 0;
  }

  // The dump shows what loading said, so a file that was not read still answers 0.
  project::projectState().projectPath = cl.dumpFile;
  project::OpenProject(host, cl.dumpFile);
  QCoreApplication::processEvents();
  output = dumpProject(host.journalEntries()) + u'\n';
  return 0;
}

}  // namespace app
