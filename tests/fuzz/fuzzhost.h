#pragma once
// The program the project fuzz targets run inside: a headless application with the service, basic
// and test modules registered and the windowless host (the loader's code without the main
// window's panes, many times faster per input), made once for the whole run, and the reset that
// leaves no state of one input to the next.

#include <QApplication>
#include <QTemporaryDir>

#include "app/host.h"
#include "automation/classregistry.h"
#include "platform/messagebox.h"
#include "platform/registrystore.h"
#include "platform/runmode.h"
#include "project/linkdragstate.h"
#include "project/projectstate.h"

namespace fuzzsupport {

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
  }

  QTemporaryDir home;
  int argc = 1;
  char arg0[8] = "fuzz";
  char* argv[2] = {arg0, nullptr};
  QApplication* app = nullptr;
  app::Host* frame = nullptr;
};

inline FuzzHost& fuzzHost() {
  static FuzzHost* h = new FuzzHost;  // lives for the whole run
  return *h;
}

}  // namespace fuzzsupport
