// stendor-render PAGE OUT.png FILE [--zoom Z] [--pan X Y] [--size W H]: the design view of one
// page of a project as a picture, without a display.

#include <QApplication>
#include <cstdio>
#include <cstring>

#include "app/commandlineproject.h"
#include "app/headlessrun.h"
#include "app/mainframe.h"
#include "app/offscreen/offscreenrender.h"
#include "app/setup.h"
#include "platform/runmode.h"
#include "project/pagerecord.h"
#include "project/projectloader.h"
#include "project/projectstate.h"

namespace {

constexpr const char* kRenderHelp =
    "Usage: stendor-render PAGE OUT.png FILE [options]\n"
    "The design view of page PAGE (from 0) of project FILE as a PNG picture, without a display.\n"
    "\n"
    "Options:\n"
    "  --zoom Z      Zoom of the view (0.0625 ... 5).\n"
    "  --pan X Y     Scroll position in pixels.\n"
    "  --size W H    Size of the picture in pixels.\n"
    "  -h, --help    Show this list of options.\n"
    "  --version     Print the version.\n";

}  // namespace

int main(int argc, char** argv) {
  // Asked alone, help and the version need no platform at all.
  if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
    std::fputs(kRenderHelp, stdout);
    return 0;
  }
  if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
    std::puts("stendor-render " STENDOR_VERSION);
    return 0;
  }
  app::prepareHeadlessEnvironment();
  QApplication application(argc, argv);
  // The arguments are checked before anything is loaded: a bad one costs no time and no memory.
  const app::RenderCommandLine cl = app::parseRenderCommandLine(QApplication::arguments());
  if (!cl.error.isEmpty()) {
    std::fprintf(stderr, "stendor-render: %s\n", qPrintable(cl.error));
    return 2;
  }
  platform::setHeadless(true);
  app::runSetup();
  // Like the other headless modes: a file that would not load is one line, before any loading.
  if (!app::commandLineProjectReadable(cl.projectFile, "stendor-render")) return 1;
  app::CMainFrame frame;
  if (!frame.create()) return 1;
  project::projectState().projectPath = cl.projectFile;
  project::OpenProject(frame, cl.projectFile);
  QApplication::processEvents();
  auto& pages = project::pageTable();
  if (cl.page >= static_cast<int>(pages.size())) {
    std::fprintf(stderr, "stendor-render: the project has no page %d\n", cl.page);
    return 1;
  }
  const QImage image =
      app::renderDesignView(pages[static_cast<size_t>(cl.page)].frame->designView(), cl.request);
  if (image.isNull()) {
    std::fprintf(stderr, "stendor-render: no OpenGL context\n");
    return 1;
  }
  if (!image.save(cl.outFile, "PNG")) {
    std::fprintf(stderr, "stendor-render: cannot write %s\n", qPrintable(cl.outFile));
    return 1;
  }
  return 0;
}
