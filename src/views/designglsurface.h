#pragma once
// The design view's OpenGL surface: a native child window of its own, drawn through the renderer.
// A window of its own keeps OpenGL out of the widgets' composition: were it a widget, every
// repaint of any widget of the main window (a face updating while the project runs) would have
// the whole window composed through OpenGL. It takes no input; the widget around it does.

#include <QOpenGLWindow>
#include <QPointF>
#include <memory>

namespace render {
class CDesignRenderer;
}

namespace views {

class CStendor2View;

class DesignGlSurface : public QOpenGLWindow {
 public:
  explicit DesignGlSurface(CStendor2View* view);
  ~DesignGlSurface() override;
  // Null until the window's context is set up (or when it could not be).
  render::CDesignRenderer* renderer() const { return m_ok ? m_renderer.get() : nullptr; }
  // Pick code under a client point of the view, or −1.
  int pick(QPointF client, int size);
  void setMouse(QPointF client);

 protected:
  void initializeGL() override;
  void paintGL() override;
  bool event(QEvent* event) override;

 private:
  // Frees the renderer's GL resources in the window's context, before Qt destroys it.
  void releaseGl();
  void handOverView();
  int devicePixels(qreal v) const { return static_cast<int>(v * devicePixelRatio()); }

  CStendor2View* m_view;
  std::unique_ptr<render::CDesignRenderer> m_renderer;
  bool m_ok = false;
};

}  // namespace views
