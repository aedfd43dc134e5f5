/*
 * Turns stendor-render's arguments into a checked request and draws a page's design view into
 * memory through OSMesa. Parsing and drawing share renderRequestError(), so both accept the same
 * bounds. Failures come back as an error text from the parser and as a null image from the
 * drawing.
 */
#include "app/offscreenrender.h"

#include <GL/osmesa.h>
#include <cmath>
#include <cstring>
#include <vector>

#include "app/argumentreader.h"
#include "views/render/designrenderer.h"
#include "views/stendor2view.h"

namespace app {

// Checks size, zoom and pan in that order and reports the first that fails. A square of 16384 ×
// 16384 is exactly 2^28 pixels and still passes.
QString renderRequestError(const RenderRequest& r) {
  if (r.width < 1 || r.height < 1 || r.width > kMaxRenderSide || r.height > kMaxRenderSide ||
      static_cast<long long>(r.width) * r.height > kMaxRenderArea)
    return QStringLiteral("--size: each side 1 … %1 pixels and at most %2 pixels in all")
        .arg(kMaxRenderSide)
        .arg(kMaxRenderArea);
  // Entries 0 and 10 serve as the limits, so they must stay the table's smallest and largest zoom.
  const float minZoom = views::CStendor2View::kZoomTable[0],
              maxZoom = views::CStendor2View::kZoomTable[10];
  // NaN compares false with everything and would slip through the range tests alone, hence
  // isfinite.
  if (!std::isfinite(r.zoom) || r.zoom < minZoom || r.zoom > maxZoom)
    return QStringLiteral("--zoom: a number from %1 to %2").arg(minZoom).arg(maxZoom);
  if (!std::isfinite(r.panX) || !std::isfinite(r.panY) || std::fabs(r.panX) > kMaxRenderPan ||
      std::fabs(r.panY) > kMaxRenderPan)
    return QStringLiteral("--pan: two numbers from %1 to %2")
        .arg(-kMaxRenderPan)
        .arg(kMaxRenderPan);
  return {};
}

RenderCommandLine parseRenderCommandLine(const QStringList& args) {
  RenderCommandLine cl;
  QStringList positional;
  float width = 0, height = 0;
  bool sized = false;
  // Each option takes a fixed number of numbers; anything else is refused, never ignored.
  ArgumentReader in(args);
  while (!in.atEnd()) {
    const QString& a = in.take();
    if (a == u"--zoom")
      in.numbers({&cl.request.zoom}, QStringLiteral("--zoom needs 1 number(s)"));
    else if (a == u"--pan")
      in.numbers({&cl.request.panX, &cl.request.panY}, QStringLiteral("--pan needs 2 number(s)"));
    else if (a == u"--size")
      sized = in.numbers({&width, &height}, QStringLiteral("--size needs 2 number(s)"));
    else if (a.startsWith(u"--"))
      in.fail(QStringLiteral("unknown option ") + a);
    else
      positional.push_back(a);
  }
  // Looked at before the positional count, so a bad option is named instead of answered with the
  // usage line.
  if (!in.error().isEmpty()) {
    cl.error = in.error();
    return cl;
  }
  if (positional.size() != 3) {
    cl.error = QStringLiteral(
        "usage: stendor-render PAGE OUT.png FILE [--zoom Z] [--pan X Y] "
        "[--size W H]");
    return cl;
  }
  bool ok = false;
  cl.page = positional[0].toInt(&ok);
  // toInt() returns 0 on failure, so without ok a word such as "abc" would mean page 0.
  if (!ok || cl.page < 0) {
    cl.error = QStringLiteral("PAGE: a page number from 0");
    return cl;
  }
  cl.outFile = positional[1], cl.projectFile = positional[2];
  if (sized) {
    // Whole numbers only; anything outside int is out of bounds anyway.
    const bool whole = std::isfinite(width) && std::isfinite(height) &&
                       width == std::floor(width) && height == std::floor(height);
    // Converting a float outside int's range is undefined, so this is tested before the cast.
    // 16385 still passes here and is refused by renderRequestError().
    const bool inInt =
        std::fabs(width) <= kMaxRenderSide + 1 && std::fabs(height) <= kMaxRenderSide + 1;
    // One bad side zeroes both: "800.5 600" becomes 0 × 0, which the check below answers with the
    // --size message.
    cl.request.width = whole && inInt ? static_cast<int>(width) : 0;
    cl.request.height = whole && inInt ? static_cast<int>(height) : 0;
  }
  cl.error = renderRequestError(cl.request);
  return cl;
}

QImage renderDesignView(const project::PageView* view, const RenderRequest& request) {
  if (!renderRequestError(request).isEmpty()) return {};
  const int w = request.width, h = request.height;
  OSMesaContext context = OSMesaCreateContextExt(OSMESA_RGBA, 24, 8, 0, nullptr);
  if (!context) return {};
  std::vector<unsigned char> pixels(static_cast<size_t>(w) * h * 4);
  // OSMesa draws straight into pixels, so the vector must keep its storage for as long as the
  // context is in use.
  if (!OSMesaMakeCurrent(context, pixels.data(), GL_UNSIGNED_BYTE, w, h)) {
    OSMesaDestroyContext(context);
    return {};
  }
  QImage image;
  {
    // The inner block destroys the renderer while its context is still current, ahead of
    // OSMesaDestroyContext().
    render::CDesignRenderer renderer(view);
    if (renderer.create(w, h) == 0) {
      renderer.setTransform(request.zoom, request.panX, request.panY);
      renderer.DrawFrame(true);
      // The buffer is read directly, without glReadPixels, so all drawing has to be complete
      // first.
      glFinish();
      // OSMesa's rows run from the bottom up; copied row by row, so the picture costs one
      // image beside the pixels rather than two.
      image = QImage(w, h, QImage::Format_RGBA8888);
      // With h = 700, image row 0 comes from buffer row 699 and row 699 from row 0. If the image
      // could not be allocated the loop is skipped and the null image is returned.
      for (int y = 0; !image.isNull() && y < h; ++y)
        std::memcpy(image.scanLine(y), &pixels[static_cast<size_t>(h - 1 - y) * w * 4],
                    static_cast<size_t>(w) * 4);
    }
  }
  OSMesaDestroyContext(context);
  return image;
}

}  // namespace app
