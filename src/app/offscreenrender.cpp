#include "app/offscreenrender.h"

#include <GL/osmesa.h>
#include <vector>

#include "views/render/designrenderer.h"

namespace app {

QImage renderDesignView(const project::PageView* view, const RenderRequest& request) {
  const int w = request.width, h = request.height;
  OSMesaContext context = OSMesaCreateContextExt(OSMESA_RGBA, 24, 8, 0, nullptr);
  if (!context) return {};
  std::vector<unsigned char> pixels(static_cast<size_t>(w) * h * 4);
  if (!OSMesaMakeCurrent(context, pixels.data(), GL_UNSIGNED_BYTE, w, h)) {
    OSMesaDestroyContext(context);
    return {};
  }
  QImage image;
  {
    render::CDesignRenderer renderer(view);
    if (renderer.create(w, h) == 0) {
      renderer.setTransform(request.zoom, request.panX, request.panY);
      renderer.DrawFrame(true);
      glFinish();
      // OSMesa's rows run from the bottom up.
      image = QImage(pixels.data(), w, h, w * 4, QImage::Format_RGBA8888).mirrored().copy();
    }
  }
  OSMesaDestroyContext(context);
  return image;
}

}  // namespace app
