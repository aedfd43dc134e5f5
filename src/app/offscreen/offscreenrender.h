#pragma once
// Pictures of a page's design view without a display: an OSMesa context, the design renderer and
// a PNG. Used by stendor-render (a program of its own: OSMesa must come before the system GL in
// the process, which the main program cannot promise).

#include <QImage>
#include <QString>
#include <QStringList>

namespace project {
class PageView;
}

namespace app {

struct RenderRequest {
  int width = 1000, height = 700;
  float zoom = 1, panX = 0, panY = 0;
};

// Bounds of a picture: a side of at most 16 384 pixels and at most 2^28 pixels in all (1 GiB of
// RGBA), so a typing slip cannot ask for more memory than a machine has.
inline constexpr int kMaxRenderSide = 16384;
inline constexpr long long kMaxRenderArea = 1LL << 28;
// Pan beyond this many pixels only shows empty space, and float precision is long gone.
inline constexpr float kMaxRenderPan = 1e6f;

// Why a request cannot be drawn (one line), or empty when it can: the size within the bounds,
// the zoom within the design view's zoom table, the pan finite and within kMaxRenderPan.
QString renderRequestError(const RenderRequest& request);

// stendor-render's command line: PAGE OUT.png FILE [--zoom Z] [--pan X Y] [--size W H].
struct RenderCommandLine {
  int page = -1;
  QString outFile, projectFile;
  RenderRequest request;
  QString error;  // one line; non-empty when the arguments cannot be used
};
RenderCommandLine parseRenderCommandLine(const QStringList& arguments);

// Draws the design view `view` into an image; a null image when the request is out of bounds or
// no GL context could be made.
QImage renderDesignView(const project::PageView* view, const RenderRequest& request);

}  // namespace app
