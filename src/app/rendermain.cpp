// stendor-render PAGE OUT.png FILE [--zoom Z] [--pan X Y] [--size W H]: the design view of one
// page of a project as a picture, without a display.

#include <QApplication>
#include <cstdio>

#include "app/mainframe.h"
#include "app/offscreenrender.h"
#include "app/setup.h"
#include "platform/runmode.h"
#include "project/pagerecord.h"
#include "project/projectloader.h"
#include "project/projectstate.h"

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  // The arguments are checked before anything is loaded: a bad one costs no time and no memory.
  const app::RenderCommandLine cl = app::parseRenderCommandLine(QApplication::arguments());
  if (!cl.error.isEmpty()) {
    std::fprintf(stderr, "stendor-render: %s\n", qPrintable(cl.error));
    return 2;
  }
  platform::setHeadless(true);
  app::runSetup();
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
