#pragma once
// CStendor2View: the design view of a page (the block diagram). Drawing comes with the renderer.

#include "views/basic.h"

namespace views {

class CStendor2View : public CBasic {
 public:
  CStendor2View(CChildFrame* frame, QWidget* parent);

  static constexpr float kZoomTable[11] = {0.0625f, 0.125f, 0.25f, 0.5f, 0.75f, 1.0f,
                                           1.5f,    2.0f,   3.0f,  4.0f, 5.0f};
  int zoomIndex() const { return m_zoomIndex; }
  float panX() const { return m_panX; }
  float panY() const { return m_panY; }

  // Client point of a world point (y up in the world, down on the screen).
  QPointF toClient(float x, float y) const;

 protected:
  // A plain drawing of the page's group boxes and blocks until the OpenGL renderer takes over.
  void paintEvent(QPaintEvent* event) override;
  float zoom() const { return kZoomTable[m_zoomIndex]; }

 private:
  int m_zoomIndex = 5;
  float m_panX = 0, m_panY = 0;
};

}  // namespace views
