#pragma once
// CStendor2ViewOperate: the operator view of a page, where components show their own windows on
// a scrollable page of 6500 × 6500 pixels. While the project is edited, the view does the hit
// testing itself: components do not react to the mouse.

#include <QPalette>
#include <QPoint>
#include <QRect>

#include <memory>

#include "views/basic.h"

namespace undo {
class EditRecording;
}

namespace views {

class CStendor2ViewOperate : public CBasic {
 public:
  CStendor2ViewOperate(CChildFrame* frame, QWidget* parent);
  ~CStendor2ViewOperate() override;

  static constexpr int kPageSize = 6500;
  static constexpr int kScrollStep = 5;

  // Scrolls the page (clamped to it) and moves every control window along.
  void scrollTo(QPoint position);
  // Whether the page shows its operator interface (the grid is drawn only then).
  void setShownAsOperatorInterface(bool shown) { m_shownAsOperator = shown; }

  // --- editing input in client pixels (ignored while the project runs) ---
  void leftButtonDown(QPoint client, Qt::KeyboardModifiers modifiers);
  void mouseMoved(QPoint client);
  void leftButtonUp(QPoint client, Qt::KeyboardModifiers modifiers);
  bool keyPressed(int key, Qt::KeyboardModifiers modifiers);
  // Opens the editor of the component under the point (message 0x4E2 to it).
  void doubleClicked(QPoint client);

  // Shows a record: selects it and flashes its window (message 0x4D6).
  void showComponent(int record);

  platform::LRESULT windowProc(platform::UINT message, platform::WPARAM wParam,
                               platform::LPARAM lParam) override;

 protected:
  void libraryDragMoved(QPoint client) override;
  void libraryDragEnded(QPoint client, bool dropped) override;
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;

 private:
  // The client rectangle of a record's control window.
  QRect clientRect(int record) const;
  void placeWindow(int record);
  void selectInBand(QPoint a, QPoint b, Qt::KeyboardModifiers modifiers);
  // The handle of the single selected component under a point: 0 none, 1 move, 2 right, 3 left,
  // 4 top, 5 bottom edge, 6 … 9 corners (top-left, top-right, bottom-right, bottom-left).
  int handleAt(QPoint client) const;

  bool m_shownAsOperator = false;
  bool m_moving = false;
  // The move or resize from the press to the release.
  std::unique_ptr<undo::EditRecording> m_edit;
  int m_handle = 0;
  bool m_band = false;
  QPoint m_press, m_last;
  // Stops a flash that is on: the component gets its background back and repaints itself.
  void endFlash();

  int m_flashRecord = -1;
  int m_flashCount = 0;
  QPalette m_flashPalette;
  bool m_flashAutoFill = false;
};

}  // namespace views
