#include "views/designglwidget.h"

#include <QMouseEvent>
#include <QOpenGLContext>
#include <QSurfaceFormat>
#include <QWheelEvent>

#include "project/projectstate.h"
#include "views/render/designrenderer.h"
#include "views/stendor2view.h"

namespace views {

DesignGlWidget::DesignGlWidget(CStendor2View* view) : QOpenGLWidget(view), m_view(view) {
  // The renderer is OpenGL 1.x: ask for a context that keeps the old functions.
  QSurfaceFormat format;
  format.setVersion(2, 1);
  format.setProfile(QSurfaceFormat::CompatibilityProfile);
  format.setOption(QSurfaceFormat::DeprecatedFunctions);
  format.setDepthBufferSize(24);
  setFormat(format);
  setMouseTracking(true);
  setFocusPolicy(Qt::StrongFocus);
  m_renderer = std::make_unique<render::CDesignRenderer>(view);
}

DesignGlWidget::~DesignGlWidget() {
  releaseGl();
  if (context()) disconnect(context(), nullptr, this, nullptr);
}

void DesignGlWidget::initializeGL() {
  // Qt gives the widget a new context whenever it moves to another window, and the display lists
  // and glyph textures die with the old one: release them while it is still current, and make
  // them again here, in the new one.
  connect(context(), &QOpenGLContext::aboutToBeDestroyed, this, &DesignGlWidget::releaseGl,
          Qt::UniqueConnection);
  m_ok = m_renderer->create(width(), height()) == 0;
}

void DesignGlWidget::releaseGl() {
  m_ok = false;
  if (!m_renderer || !m_renderer->isCreated()) return;
  makeCurrent();
  m_renderer->release();
  doneCurrent();
}

// Qt 6.4 gives an OpenGL widget a new framebuffer at every resize event, even one back to the
// size it had, and the window may go on composing the old one: the view stays black until it is
// resized once more. A page whose tab goes to the back is resized to an empty rectangle and
// resized back when it returns; the same happens when the operator interface is shown or the
// style changes. A view that has a framebuffer of the right size keeps it (a new size or a new
// window still brings a new one) and just draws again.
bool DesignGlWidget::keepsFramebuffer(QSize size) const {
  return m_ok && context() && (size.isEmpty() || size == m_framebufferSize);
}

bool DesignGlWidget::event(QEvent* event) {
  if (event->type() == QEvent::Show && keepsFramebuffer(size())) {
    const bool handled = QWidget::event(event);
    update();
    return handled;
  }
  return QOpenGLWidget::event(event);
}

void DesignGlWidget::resizeEvent(QResizeEvent* event) {
  if (keepsFramebuffer(event->size())) {
    update();
    return;
  }
  QOpenGLWidget::resizeEvent(event);
  if (!event->size().isEmpty()) m_framebufferSize = event->size();
}

void DesignGlWidget::resizeGL(int w, int h) {
  // Qt sizes the GL surface in device pixels.
  const qreal ratio = devicePixelRatioF();
  if (m_ok) m_renderer->setViewport(static_cast<int>(w * ratio), static_cast<int>(h * ratio));
}

void DesignGlWidget::paintGL() {
  if (!m_ok || width() <= 0 || height() <= 0) return;
  const qreal ratio = devicePixelRatioF();
  m_renderer->setViewport(static_cast<int>(width() * ratio), static_cast<int>(height() * ratio));
  m_renderer->setTransform(m_view->zoom() * static_cast<float>(ratio),
                           m_view->panX() * static_cast<float>(ratio),
                           m_view->panY() * static_cast<float>(ratio));
  const float* b = m_view->band();
  m_renderer->setBand(b[0], b[1], b[2], b[3]);
  m_renderer->DrawFrame(true);  // Qt makes the context current and swaps
}

void DesignGlWidget::setMouse(QPointF client) {
  const qreal ratio = devicePixelRatioF();
  if (m_renderer)
    m_renderer->setMouse(static_cast<int>(client.x() * ratio),
                         static_cast<int>(client.y() * ratio));
}

int DesignGlWidget::pick(QPointF client, int size) {
  if (!m_ok) return -1;
  makeCurrent();
  const qreal ratio = devicePixelRatioF();
  const int code = m_renderer->PickAt(static_cast<int>(client.x() * ratio),
                                      static_cast<int>(client.y() * ratio), size);
  doneCurrent();
  return code;
}

void DesignGlWidget::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::RightButton)
    return m_view->rightButtonDown(pick(event->position(), 3), event->position().toPoint());
  if (event->button() != Qt::LeftButton) return;
  m_view->leftButtonDown(pick(event->position(), 3), event->position(), event->modifiers());
}

void DesignGlWidget::mouseMoveEvent(QMouseEvent* event) {
  m_view->mouseMoved(event->position(), event->modifiers());
}

void DesignGlWidget::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) m_view->leftButtonUp(event->position());
}

void DesignGlWidget::mouseDoubleClickEvent(QMouseEvent* event) {
  m_view->doubleClicked(pick(event->position(), 9));
}

void DesignGlWidget::wheelEvent(QWheelEvent* event) {
  m_view->wheelTurned(event->angleDelta().y(), event->position(), event->modifiers(),
                      event->buttons() & Qt::MiddleButton);
}

void DesignGlWidget::keyPressEvent(QKeyEvent* event) {
  if (!m_view->keyPressed(event->key(), event->modifiers())) QOpenGLWidget::keyPressEvent(event);
}

void DesignGlWidget::keyReleaseEvent(QKeyEvent* event) {
  if (!event->isAutoRepeat()) m_view->keyReleased(event->key());
  QOpenGLWidget::keyReleaseEvent(event);
}

}  // namespace views
