#pragma once
// The trend's operator face: the pens drawn over the time window, the wheel zooms about the
// mouse, a drag pans, a double-click follows the live values again. Repaints are gathered: at
// most ten a second, whatever the rate of the values.

#include <QTimer>
#include <QWidget>

#include "components/trend/plot/trendpainter.h"

namespace trend {

class TrendComponent;

class TrendFace : public QWidget {
 public:
  TrendFace(TrendComponent& owner, QWidget* parent);
  void scheduleRepaint();
  // What the face draws now (for its painting and tests).
  TrendScene scene() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;

 private:
  TrendComponent& m_owner;
  QTimer m_repaint;
  bool m_dragging = false;
  double m_lastX = 0;
};

}  // namespace trend
