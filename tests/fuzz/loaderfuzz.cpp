// Fuzz target for the project loader: any bytes as a project file must load without a crash.

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <cstdint>

#include "app/mainframe.h"
#include "automation/classregistry.h"
#include "platform/messagebox.h"
#include "platform/registrystore.h"
#include "platform/runmode.h"
#include "project/linkdragstate.h"
#include "project/projectloader.h"
#include "project/projectstate.h"

namespace {

struct Harness {
  Harness() {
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
    frame = new app::CMainFrame;
    frame->create();
    file = home.filePath(QStringLiteral("input.sdx"));
  }
  QTemporaryDir home;
  int argc = 1;
  char arg0[8] = "fuzz";
  char* argv[2] = {arg0, nullptr};
  QApplication* app = nullptr;
  app::CMainFrame* frame = nullptr;
  QString file;
};

Harness& harness() {
  static Harness* h = new Harness;  // lives for the whole run
  return *h;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
  Harness& h = harness();
  {
    QFile f(h.file);
    if (!f.open(QIODevice::WriteOnly)) return 0;
    f.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size));
  }
  project::OpenProject(*h.frame, h.file);
  QCoreApplication::processEvents();
  h.frame->discardProject();
  project::projectState() = project::ProjectState{};
  project::linkDragState() = project::LinkDragState{};
  platform::clearRecordedMessageBoxes();
  return 0;
}
