#include "app/headlessrun.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include "app/host.h"
#include "app/projectdump.h"
#include "project/projectloader.h"
#include "project/projectstate.h"
#include "project/projectwriter.h"
#include "project/stackingorder.h"

namespace app {
namespace {

// Opens the file as the document's project, with the loader's posted work delivered.
void openForMode(Host& host, const QString& path) {
  project::projectState().projectPath = path;
  project::OpenProject(host, path);
  project::waitForStackingOrder();
  QCoreApplication::processEvents();
}

}  // namespace

bool isHeadlessMode(const CommandLine& cl) {
  return !cl.convertIn.isEmpty() || !cl.runFile.isEmpty() || !cl.dumpFile.isEmpty();
}

int runHeadlessMode(const CommandLine& cl, QString& output) {
  Host host;
  if (!host.create()) return 1;

  if (!cl.convertIn.isEmpty()) {
    openForMode(host, cl.convertIn);
    return project::SaveProject(host, cl.convertOut) ? 0 : 1;
  }

  if (!cl.runFile.isEmpty()) {
    openForMode(host, cl.runFile);
    host.runCommand();
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < cl.runForMs)
      QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    host.runCommand();
    QCoreApplication::processEvents();
    if (!cl.dumpFile.isEmpty()) output = dumpProject(host.journalEntries(), {true}) + u'\n';
    return 0;
  }

  openForMode(host, cl.dumpFile);
  output = dumpProject(host.journalEntries()) + u'\n';
  return 0;
}

}  // namespace app
