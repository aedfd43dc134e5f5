#pragma once
// The program the project fuzz targets run inside: a headless application with the service, basic
// and test modules registered and the windowless host (the loader's code without the main
// window's panes, many times faster per input), made once for the whole run, and the reset that
// leaves no state of one input to the next. Its home lies in memory where the system has a tmpfs:
// every input is written and read back as a file, which on a disk costs more than the load.

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdlib>

#include "app/host.h"
#include "automation/classregistry.h"
#include "platform/messagebox.h"
#include "platform/registrystore.h"
#include "platform/runmode.h"
#include "platform/stendorhome.h"
#include "project/linkdragstate.h"
#include "project/projectstate.h"

namespace fuzzsupport {

inline QString homeTemplate() {
  const QFileInfo memory(QStringLiteral("/dev/shm"));
  const QString base = memory.isDir() && memory.isWritable() ? memory.filePath() : QDir::tempPath();
  return base + QStringLiteral("/stendor-fuzz-XXXXXX");
}

struct FuzzHost {
  FuzzHost() {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("STENDOR_HOME", home.path().toUtf8());
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR"))
      qputenv("XDG_RUNTIME_DIR", home.path().toUtf8());
    platform::registry::resetCache();
    platform::setHeadless(true);
    app = new QApplication(argc, argv);
    automation::classes::registerModule(QStringLiteral(STENDOR_SERVICES_MODULE));
    // The bundled components, so that their property code is fuzzed too.
    automation::classes::registerModule(QStringLiteral(STENDOR_BASIC_MODULE));
    automation::classes::registerModule(QStringLiteral(STENDOR_TEST_MODULE));
    frame = new app::Host;
    frame->create();
  }
  QString file(const char* name) const { return home.filePath(QString::fromLatin1(name)); }
  bool write(const QString& path, const std::uint8_t* data, size_t size) const {
    QFile f(path);
    return f.open(QIODevice::WriteOnly) &&
           f.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size)) ==
               static_cast<qint64>(size);
  }
  // Everything an input left behind: the project, the states and the recorded message boxes.
  void reset() {
    QCoreApplication::processEvents();
    frame->discardProject();
    project::projectState() = project::ProjectState{};
    project::linkDragState() = project::LinkDragState{};
    platform::clearRecordedMessageBoxes();
    // The journal control appends every entry to its log: a long run would fill the memory
    // the home lies in. It opens a new log when the old one is gone.
    if (++inputs % 4096 == 0)
      QFile::remove(platform::configFolder() + QStringLiteral("journal.log"));
  }

  QTemporaryDir home{homeTemplate()};
  int argc = 1;
  char arg0[8] = "fuzz";
  char* argv[2] = {arg0, nullptr};
  QApplication* app = nullptr;
  app::Host* frame = nullptr;
  unsigned inputs = 0;
};

inline FuzzHost& fuzzHost() {
  static FuzzHost* h = [] {
    auto* made = new FuzzHost;  // lives for the whole run
    // Its home goes at the end all the same: a run forked into many jobs would leave one each.
    static const QString home = made->home.path();
    std::atexit([] { QDir(home).removeRecursively(); });
    return made;
  }();
  return *h;
}

}  // namespace fuzzsupport
