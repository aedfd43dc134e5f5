#pragma once
// The OpenGL window of a design view: draws through the renderer and turns mouse and keyboard
// input into the view's editing operations (picking first).

#include <QOpenGLWidget>
#include <memory>

namespace render {
class CDesignRenderer;
}

namespace views {

class CStendor2View;

class DesignGlWidget : public QOpenGLWidget {
 public:
  explicit DesignGlWidget(CStendor2View* view);
  ~DesignGlWidget() override;
  render::CDesignRenderer* renderer() const { return m_ok ? m_renderer.get() : nullptr; }
  void setMouse(QPointF client);

 protected:
  void initializeGL() override;
  void resizeGL(int w, int h) override;
  void paintGL() override;
  bool event(QEvent* event) override;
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
  // Frees the renderer's GL resources in the widget's context, before Qt destroys it.
  void releaseGl();
  bool keepsFramebuffer(QSize size) const;

  CStendor2View* m_view;
  std::unique_ptr<render::CDesignRenderer> m_renderer;
  bool m_ok = false;
  QSize m_framebufferSize;  // the widget size Qt last made the framebuffer for
};

}  // namespace views
