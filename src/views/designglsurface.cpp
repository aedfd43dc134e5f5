#include "views/designglsurface.h"

#include <QCoreApplication>
#include <QOpenGLContext>
#include <QSurfaceFormat>

#include "views/render/designrenderer.h"
#include "views/stendor2view.h"

namespace views {

DesignGlSurface::DesignGlSurface(CStendor2View* view)
    : QOpenGLWindow(QOpenGLWindow::NoPartialUpdate), m_view(view) {
  // The renderer is OpenGL 1.x: ask for a context that keeps the old functions.
  QSurfaceFormat format;
  format.setVersion(2, 1);
  format.setProfile(QSurfaceFormat::CompatibilityProfile);
  format.setOption(QSurfaceFormat::DeprecatedFunctions);
  format.setDepthBufferSize(24);
  setFormat(format);
  // Mouse and keys go to the widget under the window: pointer events pass through to it.
  setFlag(Qt::WindowTransparentForInput);
  m_renderer = std::make_unique<render::CDesignRenderer>(view);
}

DesignGlSurface::~DesignGlSurface() {
  releaseGl();
  if (context()) disconnect(context(), nullptr, this, nullptr);
}

void DesignGlSurface::initializeGL() {
  // The display lists and glyph textures die with the context: release them while it is still
  // current (Qt makes a new one when the window's surface is made again, and calls this again).
  connect(context(), &QOpenGLContext::aboutToBeDestroyed, this, &DesignGlSurface::releaseGl,
          Qt::UniqueConnection);
  m_ok = m_renderer->create(devicePixels(width()), devicePixels(height())) == 0;
}

void DesignGlSurface::releaseGl() {
  m_ok = false;
  if (!m_renderer || !m_renderer->isCreated()) return;
  makeCurrent();
  m_renderer->release();
  doneCurrent();
}

// The view's zoom, pan and band as they are now, in device pixels: a pick may come before the
// frame that shows the last change.
void DesignGlSurface::handOverView() {
  const float ratio = static_cast<float>(devicePixelRatio());
  m_renderer->setViewport(devicePixels(width()), devicePixels(height()));
  m_renderer->setTransform(m_view->zoom() * ratio, m_view->panX() * ratio, m_view->panY() * ratio);
  const float* b = m_view->band();
  m_renderer->setBand(b[0], b[1], b[2], b[3]);
}

void DesignGlSurface::paintGL() {
  if (!m_ok || width() <= 0 || height() <= 0) return;
  handOverView();
  m_renderer->DrawFrame(true);  // Qt makes the context current and swaps
}

bool DesignGlSurface::event(QEvent* event) {
  switch (event->type()) {
    // Qt hands drags over the window container to the surface: they belong to the view under it,
    // whose client coordinates the surface shares. Straight to the view's handler: sent through
    // the application, they would come back by way of the container.
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop: {
      const bool handled = static_cast<QObject*>(m_view)->event(event);
      // What the view refuses (a dropped file) is the main window's, as over any other widget.
      if (!event->isAccepted())
        return QCoreApplication::sendEvent(static_cast<QWidget*>(m_view)->window(), event);
      return handled;
    }
    case QEvent::DragLeave:
      return static_cast<QObject*>(m_view)->event(event);
    default:
      return QOpenGLWindow::event(event);
  }
}

void DesignGlSurface::setMouse(QPointF client) {
  if (m_renderer) m_renderer->setMouse(devicePixels(client.x()), devicePixels(client.y()));
}

int DesignGlSurface::pick(QPointF client, int size) {
  if (!m_ok) return -1;
  makeCurrent();
  handOverView();
  const int code = m_renderer->PickAt(devicePixels(client.x()), devicePixels(client.y()), size);
  doneCurrent();
  return code;
}

}  // namespace views
