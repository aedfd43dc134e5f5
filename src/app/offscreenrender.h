#pragma once
// Pictures of a page's design view without a display: an OSMesa context, the design renderer and
// a PNG. Used by stendor-render (a program of its own: OSMesa must come before the system GL in
// the process, which the main program cannot promise).

#include <QImage>
#include <QString>

namespace project {
class PageView;
}

namespace app {

struct RenderRequest {
  int width = 1000, height = 700;
  float zoom = 1, panX = 0, panY = 0;
};

// Draws the design view `view` into an image; a null image when no GL context could be made.
QImage renderDesignView(const project::PageView* view, const RenderRequest& request);

}  // namespace app
