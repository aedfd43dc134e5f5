// stendor-render PAGE OUT.png FILE [--zoom Z] [--pan X Y] [--size W H]: the design view of one
// page of a project as a picture, without a display.

#include <QApplication>
#include <QMdiSubWindow>
#include <cstdio>

#include "app/mainframe.h"
#include "app/offscreenrender.h"
#include "app/setup.h"
#include "platform/runmode.h"
#include "project/pagerecord.h"
#include "project/projectloader.h"
#include "project/projectstate.h"
#include "project/stackingorder.h"

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  const QStringList args = QApplication::arguments();
  if (args.size() < 4) {
    std::fprintf(stderr,
                 "usage: stendor-render PAGE OUT.png FILE [--zoom Z] [--pan X Y] [--size W H]\n");
    return 2;
  }
  bool ok = false;
  const int page = args[1].toInt(&ok);
  const QString out = args[2], file = args[3];
  app::RenderRequest request;
  for (int i = 4; i < args.size(); ++i) {
    if (args[i] == u"--zoom" && i + 1 < args.size())
      request.zoom = args[++i].toFloat();
    else if (args[i] == u"--pan" && i + 2 < args.size())
      request.panX = args[++i].toFloat(), request.panY = args[++i].toFloat();
    else if (args[i] == u"--size" && i + 2 < args.size())
      request.width = args[++i].toInt(), request.height = args[++i].toInt();
  }
  if (!ok || request.width <= 0 || request.height <= 0 || request.zoom <= 0) {
    std::fprintf(stderr, "stendor-render: bad arguments\n");
    return 2;
  }
  platform::setHeadless(true);
  app::runSetup();
  app::CMainFrame frame;
  if (!frame.create()) return 1;
  project::projectState().projectPath = file;
  project::OpenProject(frame, file);
  project::waitForStackingOrder();
  QApplication::processEvents();
  auto& pages = project::pageTable();
  if (page < 0 || page >= static_cast<int>(pages.size())) {
    std::fprintf(stderr, "stendor-render: the project has no page %d\n", page);
    return 1;
  }
  const QImage image =
      app::renderDesignView(pages[static_cast<size_t>(page)].frame->designView(), request);
  if (image.isNull()) {
    std::fprintf(stderr, "stendor-render: no OpenGL context\n");
    return 1;
  }
  return image.save(out, "PNG") ? 0 : 1;
}
