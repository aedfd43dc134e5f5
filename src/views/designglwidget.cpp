/*
 * Receives the design view's input as an ordinary widget and forwards it to the view, adding to
 * clicks the code of what lies under the pointer. Drawing and picking are passed to the OpenGL
 * surface, which sits in a container filling this widget, so one set of client coordinates serves
 * both.
 */
#include "views/designglwidget.h"

#include <QMouseEvent>
#include <QWheelEvent>

#include "views/designglsurface.h"
#include "views/stendor2view.h"

namespace views {

DesignGlWidget::DesignGlWidget(CStendor2View* view)
    : QWidget(view), m_view(view), m_surface(new DesignGlSurface(view)) {
  // Without tracking, Qt reports moves only while a button is held, and the view would miss plain
  // hovering.
  setMouseTracking(true);
  setFocusPolicy(Qt::StrongFocus);
  // The container would take the focus and hand it to the surface, which takes no keys.
  m_container = QWidget::createWindowContainer(m_surface, this);
  m_container->setFocusPolicy(Qt::NoFocus);
}

DesignGlWidget::~DesignGlWidget() = default;

render::CDesignRenderer* DesignGlWidget::renderer() const {
  return m_surface->renderer();
}

void DesignGlWidget::setMouse(QPointF client) {
  m_surface->setMouse(client);
}

void DesignGlWidget::requestFrame() {
  // A shown surface is drawn again when it is exposed; a hidden one must not draw at all.
  if (isVisible()) m_surface->update();
}

void DesignGlWidget::resizeEvent(QResizeEvent*) {
  // No layout manages the container, so it has to be resized by hand.
  m_container->setGeometry(rect());
}

// Gives -1 while the surface's renderer is not ready; the click handlers still call the view with
// that code.
int DesignGlWidget::pick(QPointF client, int size) {
  return m_surface->pick(client, size);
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
  if (event->button() == Qt::LeftButton)
    m_view->leftButtonUp(event->position(), pick(event->position(), 3));
}

void DesignGlWidget::mouseDoubleClickEvent(QMouseEvent* event) {
  // Uses a pick size of 9 where single clicks use 3, and does not check which button was used.
  m_view->doubleClicked(pick(event->position(), 9));
}

void DesignGlWidget::wheelEvent(QWheelEvent* event) {
  m_view->wheelTurned(event->angleDelta().y(), event->position(), event->modifiers(),
                      event->buttons() & Qt::MiddleButton);
}

void DesignGlWidget::keyPressEvent(QKeyEvent* event) {
  // A key the view does not use goes to the base class, which lets it travel on to the parent
  // widget.
  if (!m_view->keyPressed(event->key(), event->modifiers())) QWidget::keyPressEvent(event);
}

void DesignGlWidget::keyReleaseEvent(QKeyEvent* event) {
  // A held key produces repeated release events; the view is told only of the real one.
  if (!event->isAutoRepeat()) m_view->keyReleased(event->key());
  QWidget::keyReleaseEvent(event);
}

}  // namespace views
