#pragma once
// The design view's drawing area: holds the OpenGL surface (a native child window) and turns
// mouse and keyboard input into the view's editing operations (picking first). Input stays with
// widgets, so drops, context menus and shortcuts work as anywhere else in the window.

#include <QWidget>

namespace render {
class CDesignRenderer;
}

namespace views {

class CStendor2View;
class DesignGlSurface;

class DesignGlWidget : public QWidget {
 public:
  explicit DesignGlWidget(CStendor2View* view);
  ~DesignGlWidget() override;
  render::CDesignRenderer* renderer() const;
  void setMouse(QPointF client);
  // A new frame, drawn when Qt next updates; a hidden view draws nothing until it is shown.
  void requestFrame();

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;

 private:
  int pick(QPointF client, int size);

  CStendor2View* m_view;
  DesignGlSurface* m_surface;  // owned by the container
  QWidget* m_container;
};

}  // namespace views
