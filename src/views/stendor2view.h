#pragma once
// CStendor2View: the design view of a page (the block diagram). Input arrives as client points
// and pick codes, so the same editing logic serves the OpenGL window and the tests.

#include <QPointF>
#include <memory>

#include "views/basic.h"

namespace undo {
class EditRecording;
}

namespace render {
class CDesignRenderer;
}

namespace views {

class DesignGlWidget;

class CStendor2View : public CBasic {
 public:
  CStendor2View(CChildFrame* frame, QWidget* parent);
  ~CStendor2View() override;

  static constexpr float kZoomTable[11] = {0.0625f, 0.125f, 0.25f, 0.5f, 0.75f, 1.0f,
                                           1.5f,    2.0f,   3.0f,  4.0f, 5.0f};
  static constexpr int kGridStep = 25;
  int zoomIndex() const { return m_zoomIndex; }
  float zoom() const { return kZoomTable[m_zoomIndex]; }
  float panX() const { return m_panX; }
  float panY() const { return m_panY; }
  void setZoomIndex(int index);
  void setPan(float x, float y);

  // Client point ↔ world point (y up in the world, down on the screen).
  QPointF toClient(float x, float y) const;
  QPointF toWorld(QPointF client) const;
  // The rubber band in world units (parked far away when none is open).
  const float* band() const { return m_band; }

  // --- editing input (ignored while the project runs) ---
  // pickCode: record × 1000 + part, or −1 (see the renderer).
  void leftButtonDown(int pickCode, QPointF client, Qt::KeyboardModifiers modifiers);
  void mouseMoved(QPointF client, Qt::KeyboardModifiers modifiers);
  // pickCode: what the button was let go over (−1 for nothing or not known).
  void leftButtonUp(QPointF client, int pickCode = -1);
  void doubleClicked(int pickCode);
  // The right button: a block not yet selected becomes the only selection (group boxes are left
  // as they are), the bare page clears it; then the context menu opens.
  void rightButtonDown(int pickCode, QPoint client);
  bool keyPressed(int key, Qt::KeyboardModifiers modifiers);
  void wheelTurned(int delta, QPointF client, Qt::KeyboardModifiers modifiers,
                   bool middleButton = false);
  // kCmdZoomToFit: the zoom that shows every component of the view, centred.
  void zoomToFit();

  // Shows a record: selects it and centres the view on it at zoom 1 (message 0x4D6).
  void showComponent(int record);
  platform::LRESULT windowProc(platform::UINT message, platform::WPARAM wParam,
                               platform::LPARAM lParam) override;

  // The client point of the last right-button press (event 178).
  QPoint lastRightPress() const override { return m_lastRightPress; }
  void setLastRightPress(QPoint p) { m_lastRightPress = p; }

  // The view's renderer, when it has an OpenGL window (desktop runs).
  render::CDesignRenderer* renderer() const;
  // Redraws through the renderer, or through the plain drawing without one.
  void redraw();
  // The OpenGL surface is a window of its own: repainting the widget would not reach it.
  void scheduleRepaint() override { redraw(); }

 protected:
  void libraryDragMoved(QPoint client) override;
  void libraryDragEnded(QPoint client, bool dropped) override;
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void clickContact(int record, int contact);
  void startMoving(QPointF world);
  void moveSelection(QPointF world);
  void finishMoving();
  void resizeGroupBox(QPointF world);
  void zoomAbout(int index, QPointF client);

  int m_zoomIndex = 5;
  float m_panX = 0, m_panY = 0;
  float m_band[4] = {-1e6f, -1e6f, -1e6f, -1e6f};
  QPointF m_pressWorld, m_pressClient, m_lastClient;
  DesignGlWidget* m_gl = nullptr;
  QPoint m_lastRightPress;
  bool m_linkFromPress = false;  // the button went down on an output and began a link
  // A block placed from the library follows the mouse: putting it down is part of the placing.
  bool m_moveJoinsPlacement = false;
  // An edit that goes on from the press to the release (a group box's size).
  std::unique_ptr<undo::EditRecording> m_edit;

  friend class CBasic;  // a library drop begins the move that places the block
};

}  // namespace views
