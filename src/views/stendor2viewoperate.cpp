/*
 * Edits a page of live controls, which are real child windows placed from their records at one
 * pixel per unit, shifted by the scroll position. A press picks a handle, a move or a selection
 * band; mouseMoved changes the records and the painted frame, and leftButtonUp puts the windows
 * there or evaluates the band. Whatever changes a rect here has to call placeWindow afterwards, or
 * the control stays where it was. A component to be shown is made to flash by a timer that swaps
 * its background, and endFlash gives the old one back.
 */
#include "views/stendor2viewoperate.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QWheelEvent>
#include <algorithm>

#include "platform/messages.h"
#include "platform/usermessages.h"
#include "platform/widgets/windowops.h"
#include "project/common.h"
#include "project/pagerecord.h"
#include "project/projectstate.h"
#include "project/session.h"
#include "runtime/linkrules.h"
#include "undo/history.h"
#include "views/childframe.h"
#include "views/colorref.h"
#include "views/contextmenu.h"
#include "views/listeditors.h"
#include "views/mainframewindow.h"

namespace views {

using project::CCommon;
using project::ComponentRecord;

namespace {

constexpr platform::UINT kFlashTimer = 1;
// Six colour changes; the tick after them ends the flashing.
constexpr int kFlashes = 6;

}  // namespace

CStendor2ViewOperate::CStendor2ViewOperate(CChildFrame* frame, QWidget* parent)
    : CBasic(frame, true, parent) {
  // A plain widget takes no keyboard focus by default, and without it the arrow, Delete and F2
  // keys would not arrive.
  setFocusPolicy(Qt::StrongFocus);
}

CStendor2ViewOperate::~CStendor2ViewOperate() {
  // A drag cut off by closing the view is cancelled, not closed as a finished edit.
  if (m_edit) m_edit->cancel();
}

// Here y grows downwards and there is no zoom: left 300 at scroll 120 gives 180. QRect's right()
// is left + width − 1, which is why handleAt adds 1 to reach the first pixel outside.
QRect CStendor2ViewOperate::clientRect(int record) const {
  const auto& r = session().common().record(record).rect;
  return QRect(r.left - m_scroll.x(), r.top - m_scroll.y(), r.width(), r.height());
}

// Brings the window to the record's rect, so the rect must be up to date before the call.
void CStendor2ViewOperate::placeWindow(int record) {
  const QRect c = clientRect(record);
  platform::moveWindow(session().common().record(record).controlWindow(), c.x(), c.y(), c.width(),
                       c.height(), true);
}

void CStendor2ViewOperate::scrollTo(QPoint position) {
  // A view larger than the page gets 0 as its upper limit, so the page then stays at its origin.
  const int x = std::clamp(position.x(), 0, std::max(0, kPageSize - width()));
  const int y = std::clamp(position.y(), 0, std::max(0, kPageSize - height()));
  // Rounded down after the clamp: the position is never negative here, so the result stays inside
  // the limits.
  m_scroll = QPoint(x / kScrollStep * kScrollStep, y / kScrollStep * kScrollStep);
  CCommon& common = session().common();
  // The controls do not scroll with the painting, so each live one of this view is moved to its
  // new place.
  for (int i = 0; i < common.recordCount(); ++i)
    if (common.record(i).hostView == this && common.record(i).hasLiveControl()) placeWindow(i);
  update();
}

// --- selecting and moving ---

int CStendor2ViewOperate::handleAt(QPoint p) const {
  const auto& sel = session().common().selection();
  // Sizing needs exactly one selected component; with several, leftButtonDown itself finds out
  // whether the press moves them.
  if (sel.size() != 1 || !session().common().isValidIndex(sel.front())) return 0;
  const QRect r = clientRect(sel.front());
  // Corners 6 × 6 beside the corners; edges 6 deep beside the edges, 10 short at each end.
  const QRect corners[4] = {
      QRect(r.left() - 6, r.top() - 6, 6, 6), QRect(r.right() + 1, r.top() - 6, 6, 6),
      QRect(r.right() + 1, r.bottom() + 1, 6, 6), QRect(r.left() - 6, r.bottom() + 1, 6, 6)};
  // Clockwise from the upper left: 6, 7, 8, 9. The design view numbers its corners differently, so
  // handle values must not pass between the two.
  for (int i = 0; i < 4; ++i)
    if (corners[i].contains(p)) return 6 + i;
  if (QRect(r.right() + 1, r.top() + 10, 6, r.height() - 20).contains(p)) return 2;
  if (QRect(r.left() - 6, r.top() + 10, 6, r.height() - 20).contains(p)) return 3;
  if (QRect(r.left() + 10, r.top() - 6, r.width() - 20, 6).contains(p)) return 4;
  if (QRect(r.left() + 10, r.bottom() + 1, r.width() - 20, 6).contains(p)) return 5;
  // 1 is the inside, 0 is nothing. The outermost 2 pixels count as nothing, and a press there
  // opens a band.
  return r.adjusted(2, 2, -2, -2).contains(p) ? 1 : 0;
}

void CStendor2ViewOperate::leftButtonDown(QPoint client, Qt::KeyboardModifiers) {
  if (editingRefused()) return;
  m_press = m_last = client;
  m_handle = handleAt(client);
  const auto& sel = session().common().selection();
  // A press inside a selected component moves the selection; anywhere else opens a band.
  m_moving = m_handle >= 2 || std::any_of(sel.begin(), sel.end(), [&](int i) {
               // The same inset as in handleAt, tested for each selected component, so a press
               // inside one of several moves them together.
               return session().common().isValidIndex(i) &&
                      clientRect(i).adjusted(2, 2, -2, -2).contains(client);
             });
  // Exactly one of the two modes is set after a press.
  m_band = !m_moving && m_handle < 2;
  m_edit.reset();
  // The recording starts at the press because mouseMoved writes straight into the rects; at the
  // release the old places would be gone. It is kept until then in m_edit.
  if (m_moving)
    m_edit = std::make_unique<undo::EditRecording>(
        session(),
        m_handle >= 2 ? QStringLiteral("Изменение размера") : QStringLiteral("Перемещение"), sel,
        undo::EditRecording::Scope::Geometry);
}

void CStendor2ViewOperate::mouseMoved(QPoint client) {
  if (editingRefused()) return;
  // With no button action under way nothing is edited; just the cursor's shape follows.
  if (!m_moving && !m_band) {
    // The cursor tells what a press would grab.
    static const Qt::CursorShape shapes[10] = {
        Qt::ArrowCursor,     Qt::SizeAllCursor,  Qt::SizeHorCursor,   Qt::SizeHorCursor,
        Qt::SizeVerCursor,   Qt::SizeVerCursor,  Qt::SizeFDiagCursor, Qt::SizeBDiagCursor,
        Qt::SizeFDiagCursor, Qt::SizeBDiagCursor};
    // The table is indexed by the handle, so its order must match the numbers from handleAt;
    // opposite corners, such as 6 and 8, share a shape.
    setCursor(shapes[handleAt(client)]);
    return;
  }
  if (m_moving) {
    CCommon& common = session().common();
    // The step since the last point, added to the rects at once. Both are whole pixels, so no
    // fraction is lost on the way.
    const QPoint d = client - m_last;
    for (int i : common.selection()) {
      if (!common.isValidIndex(i)) continue;
      auto& r = common.record(i).rect;
      const int h = m_handle;
      // Handle 1 is a single component, 0 a selection of several; both shift the whole rectangle.
      if (h <= 1) {
        r = {r.left + d.x(), r.top + d.y(), r.right + d.x(), r.bottom + d.y()};
      } else {
        // The moved edge stops one pixel from the opposite one: left 100, right 130 and a step of
        // −50 give 101, not 80. A corner handle passes two of these tests, one for each direction.
        if (h == 2 || h == 7 || h == 8) r.right = std::max(r.left + 1, r.right + d.x());
        if (h == 3 || h == 6 || h == 9) r.left = std::min(r.right - 1, r.left + d.x());
        if (h == 4 || h == 6 || h == 7) r.top = std::min(r.bottom - 1, r.top + d.y());
        if (h == 5 || h == 8 || h == 9) r.bottom = std::max(r.top + 1, r.bottom + d.y());
      }
      // Keeps both rectangles equal during the drag, unlike the design view, where they differ
      // until the release.
      common.setSavedRect(i, r);
    }
  }
  m_last = client;
  update();
}

void CStendor2ViewOperate::leftButtonUp(QPoint client, Qt::KeyboardModifiers modifiers) {
  if (editingRefused()) return;
  CCommon& common = session().common();
  if (m_moving) {
    for (int i : common.selection()) {
      if (!common.isValidIndex(i)) continue;
      // During the drag just the frame was painted at the new place; now the window follows it.
      placeWindow(i);
      refreshRecord(i);
    }
    // A press and release at the same point is a click and does not mark the project as modified.
    if (client != m_press) session().state().modified = true;
    m_edit.reset();
  } else if (m_band) {
    // A click outside the selection also comes here, as a band of a single pixel.
    selectInBand(m_press, client, modifiers);
  }
  m_moving = m_band = false;
  m_handle = 0;
  // A click on the bare page shows the page's properties (index -1), if the pane is shown.
  platform::postMessage(mainFrameWindow(), platform::kMsgShowProperties,
                        common.selection().empty()
                            ? static_cast<platform::WPARAM>(-1)
                            : static_cast<platform::WPARAM>(common.selection().front()),
                        common.selection().empty() ? 1 : 0);
  update();
}

// Takes components that hold either end of the band or lie strictly inside it. One that the band
// merely crosses, with both ends outside, is left out.
void CStendor2ViewOperate::selectInBand(QPoint a, QPoint b, Qt::KeyboardModifiers modifiers) {
  CCommon& common = session().common();
  const bool ctrl = modifiers & Qt::ControlModifier;
  // With Ctrl the hits join the selection; without it they replace it.
  if (!ctrl) common.clearSelection();
  const QRect band = QRect(a, b).normalized();
  std::vector<int> hits;
  for (int i = 0; i < common.recordCount(); ++i) {
    const ComponentRecord& r = common.record(i);
    if (r.hostView != this || !r.hasLiveControl() || r.selected) continue;
    // These two kinds do not join an existing selection through Ctrl. With nothing selected yet,
    // Ctrl takes them like the others.
    if (ctrl && !common.selection().empty() &&
        (r.progId == u"QOV.BlockCtrl.1" || r.progId == u"QOV.GroupBoxCtrl.1"))
      continue;
    const QRect c = clientRect(i);
    const bool inside = c.left() > band.left() && c.right() < band.right() &&
                        c.top() > band.top() && c.bottom() < band.bottom();
    // Gathered first and selected after the loop, so the test for an empty selection above gives
    // the same answer for each record.
    if (c.contains(a) || c.contains(b) || inside) hits.push_back(i);
  }
  // A plain click on overlapping components takes the one on top.
  if (!ctrl && band.width() <= 1 && band.height() <= 1 && hits.size() >= 2) {
    // The largest sortIndex is the one on top.
    const int top = *std::max_element(hits.begin(), hits.end(), [&](int x, int y) {
      return common.record(x).sortIndex < common.record(y).sortIndex;
    });
    hits = {top};
  }
  for (int i : hits) {
    common.select(i);
  }
}

bool CStendor2ViewOperate::keyPressed(int key, Qt::KeyboardModifiers modifiers) {
  if (editingRefused()) return false;
  int dx, dy;
  if (arrowStep(key, modifiers, false, dx, dy)) {
    // The nudge works on the records and returns the ones concerned; their windows still have to
    // be moved.
    for (int i : nudgeSelection(dx, dy, modifiers & Qt::ShiftModifier)) {
      placeWindow(i);
      refreshRecord(i);
    }
  } else if (key == Qt::Key_Delete && !(modifiers & Qt::ShiftModifier)) {
    // Shift+Delete is the cut command's key, which does nothing.
    deleteSelection();
  } else if (key == Qt::Key_F2) {
    // A new identifier for the current component, as the rename key does elsewhere.
    runContextCommand(kCmdChangeIdentifier);
  } else {
    return false;
  }
  update();
  return true;
}

void CStendor2ViewOperate::doubleClicked(QPoint client) {
  if (editingRefused()) return;
  CCommon& common = session().common();
  int hit = -1;
  for (int i = 0; i < common.recordCount(); ++i) {
    const ComponentRecord& r = common.record(i);
    // Of several components under the point the one with the largest sortIndex wins, as with a
    // plain click.
    if (r.hostView == this && r.hasLiveControl() && clientRect(i).contains(client) &&
        (hit < 0 || r.sortIndex > common.record(hit).sortIndex))
      hit = i;
  }
  if (hit < 0) return;
  // Must come before the post: the message is handled later, and the editor should then find the
  // list prepared.
  prepareListEditor(session().common(), hit);
  platform::postMessage(common.record(hit).controlWindow(), platform::kMsgOpenEditor, 1, 0);
  // Set when the editor is asked for, without waiting for its result.
  session().state().modified = true;
  common.selectOnly(hit);
  update();
}

// --- showing a component ---

void CStendor2ViewOperate::showComponent(int record) {
  CCommon& common = session().common();
  if (!common.isValidIndex(record)) return;
  common.selectOnly(record);
  // Has to run before the fields below change, since it restores the record still named in
  // m_flashRecord. It also matters when the same component is shown twice: otherwise the flash
  // colour would be saved as its own background.
  endFlash();
  m_flashRecord = record;
  m_flashCount = 0;
  // The flash paints over the component's own background, which comes back afterwards.
  if (QWidget* w = platform::widgetFromHandle(common.record(record).controlWindow())) {
    m_flashPalette = w->palette();
    m_flashAutoFill = w->autoFillBackground();
  }
  // The first colour appears with the first tick, 400 ms from now.
  platform::setTimer(handle(), kFlashTimer, 400);
  update();
}

platform::LRESULT CStendor2ViewOperate::windowProc(platform::UINT message, platform::WPARAM wParam,
                                                   platform::LPARAM lParam) {
  CCommon& common = session().common();
  if (message == platform::kMsgShowComponent) {
    showComponent(static_cast<int>(wParam));
    return 0;
  }
  if (message == platform::WM_TIMER && wParam == kFlashTimer) {
    // The record may have gone since the last tick, so the index is checked before use. Ticks 1 to
    // 6 colour the component and the seventh, after 2.8 seconds, ends the flash.
    if (!common.isValidIndex(m_flashRecord) || ++m_flashCount > kFlashes) {
      endFlash();
      return 0;
    }
    // Alternately red and green over the component's client area.
    if (QWidget* w = platform::widgetFromHandle(common.record(m_flashRecord).controlWindow())) {
      QPalette p = w->palette();
      // Odd ticks are red and even ones green; a colour reference holds red in its lowest byte, so
      // 0x0000FF is red.
      p.setColor(QPalette::Window,
                 m_flashCount % 2 ? fromColorRef(0x0000FF) : fromColorRef(0x00FF00));
      // Without this a child widget does not fill itself with the palette's window colour, and the
      // flash could stay invisible.
      w->setAutoFillBackground(true);
      w->setPalette(p);
      w->update();
    }
    return 0;
  }
  return CBasic::windowProc(message, wParam, lParam);
}

// Stops the timer and gives back the palette and fill setting saved by showComponent. A component
// that has gone is passed over, but the timer stops in any case.
void CStendor2ViewOperate::endFlash() {
  CCommon& common = session().common();
  platform::killTimer(handle(), kFlashTimer);
  if (common.isValidIndex(m_flashRecord)) {
    const platform::HWND window = common.record(m_flashRecord).controlWindow();
    if (QWidget* w = platform::widgetFromHandle(window)) {
      w->setPalette(m_flashPalette);
      w->setAutoFillBackground(m_flashAutoFill);
    }
    platform::postMessage(window, platform::kMsgContacts, 1, 1);
  }
  // Set last, because the steps above still need the index.
  m_flashRecord = -1;
}

// --- painting ---

void CStendor2ViewOperate::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), fromColorRef(backgroundColour()));
  const bool running = session().state().running;
  const int page = project::pageIndexOfFrame(session().pages(), frame());
  // The frame may belong to no page; the index is tested before it is used.
  const bool pageGrid = page >= 0 && session().pages()[static_cast<size_t>(page)].coordinateGrid;
  if (m_shownAsOperator && !running && gridVisible() && pageGrid) {
    QColor grid = fromColorRef(gridColour());
    grid.setAlpha(150);
    p.setPen(grid);
    // The grid scrolls with the page: at scroll 23 the first line is at 7, which is 30 on the
    // page.
    for (int x = 10 - m_scroll.x() % 10; x < width(); x += 10) p.drawLine(x, 0, x, height());
    for (int y = 10 - m_scroll.y() % 10; y < height(); y += 10) p.drawLine(0, y, width(), y);
    // The page's outline; one pixel is taken off because drawRect draws its right and lower lines
    // just outside the rectangle.
    p.drawRect(QRect(-m_scroll, QSize(kPageSize, kPageSize)).adjusted(0, 0, -1, -1));
  }
  // Selection frames, contact boxes and the band belong to editing and are not painted while the
  // project runs.
  if (running) return;
  CCommon& common = session().common();
  const auto& sel = common.selection();
  p.setRenderHint(QPainter::Antialiasing);
  for (size_t k = 0; k < sel.size(); ++k) {
    if (!common.isValidIndex(sel[k]) || common.record(sel[k]).hostView != this) continue;
    const QRect r = clientRect(sel[k]).adjusted(-5, -5, 5, 5);
    // The first of the selection is the primary one and gets its own colour; 0x96 in front is the
    // opacity.
    p.setPen(QPen(k == 0 ? QColor::fromRgba(0x96BFDBFF) : QColor::fromRgba(0x96ACACAC), 6));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(r, 3, 3);
    if (sel.size() == 1) {
      // Grips at the corners, and at the edge centres of sides longer than 25 pixels.
      p.setPen(Qt::NoPen);
      p.setBrush(QColor(60, 60, 60));
      std::vector<QPoint> grips = {r.topLeft(), r.topRight(), r.bottomLeft(), r.bottomRight()};
      // The frame is already 10 larger than the component, so the middle grips appear from a
      // component width of 16.
      if (r.width() > 25)
        grips.push_back(QPoint(r.center().x(), r.top())),
            grips.push_back(QPoint(r.center().x(), r.bottom()));
      if (r.height() > 25)
        grips.push_back(QPoint(r.left(), r.center().y())),
            grips.push_back(QPoint(r.right(), r.center().y()));
      for (const QPoint& g : grips) p.drawRect(QRect(g - QPoint(2, 2), QSize(5, 5)));
    }
  }
  // Beside the primary selection: a box with the description of each highlighted contact (the
  // contacts are declared by the design twin), left or right as the contact sits.
  if (!sel.empty() && common.isValidIndex(sel.front()) &&
      common.record(sel.front()).hostView == this) {
    const int twin = common.findTwin(sel.front());
    const QRect r = clientRect(sel.front());
    int left = 0, right = 0;
    if (twin >= 0) {
      const ComponentRecord& d = common.record(twin);
      for (int k = 0; k < d.contacts.presentCount(); ++k) {
        const project::ContactSlot& c = d.contacts[k];
        if (!c.dragMark || (c.side != 1 && c.side != 2)) continue;
        // Each side counts its own rows. Boxes are 75 high at steps of 80, so the third on a side
        // starts 160 below the component's top.
        const int row = c.side == 1 ? left++ : right++;
        const QRect box = c.side == 1 ? QRect(r.left() - 110, r.top() + row * 80, 100, 75)
                                      : QRect(r.right() + 10, r.top() + row * 80, 100, 75);
        p.setPen(QColor(120, 120, 120));
        p.setBrush(QColor(255, 255, 225));
        p.drawRect(box);
        p.setPen(Qt::black);
        p.drawText(box.adjusted(4, 4, -4, -4), Qt::TextWordWrap,
                   c.description.isEmpty() ? c.name : c.description);
      }
    }
  }
  if (m_band) {
    p.setPen(QPen(Qt::black, 1, Qt::DotLine));
    p.setBrush(Qt::NoBrush);
    // Drawn in client points, as the press and the last mouse position were stored.
    p.drawRect(QRect(m_press, m_last).normalized());
  }
}

// --- Qt input ---

void CStendor2ViewOperate::mousePressEvent(QMouseEvent* e) {
  if (e->button() == Qt::LeftButton) leftButtonDown(e->position().toPoint(), e->modifiers());
  if (e->button() == Qt::RightButton) openContextMenu(e->position().toPoint());
}

void CStendor2ViewOperate::mouseMoveEvent(QMouseEvent* e) {
  mouseMoved(e->position().toPoint());
}

void CStendor2ViewOperate::mouseReleaseEvent(QMouseEvent* e) {
  if (e->button() == Qt::LeftButton) leftButtonUp(e->position().toPoint(), e->modifiers());
}

void CStendor2ViewOperate::mouseDoubleClickEvent(QMouseEvent* e) {
  // Qt sends this in place of the second press, so leftButtonDown has not run and the release that
  // follows finds neither a move nor a band.
  doubleClicked(e->position().toPoint());
}

void CStendor2ViewOperate::keyPressEvent(QKeyEvent* e) {
  // Keys the view does not use go on to the base class.
  if (!keyPressed(e->key(), e->modifiers())) CBasic::keyPressEvent(e);
}

void CStendor2ViewOperate::keyReleaseEvent(QKeyEvent* e) {
  // A held key produces a release with each repeat; keyReleased is to hear of the real one alone.
  if (!e->isAutoRepeat()) keyReleased(e->key());
  CBasic::keyReleaseEvent(e);
}

void CStendor2ViewOperate::wheelEvent(QWheelEvent* e) {
  // While the page shows its operator interface the wheel belongs to the components.
  if (m_shownAsOperator) return;
  // One usual notch is 120, which makes 60 pixels; the minus sign moves towards the page's top
  // when the wheel turns away from the user. scrollTo keeps the result within the page.
  const int delta = -e->angleDelta().y() / 2;
  if (e->modifiers() & Qt::ShiftModifier)
    scrollTo(m_scroll + QPoint(delta, 0));
  else
    scrollTo(m_scroll + QPoint(0, delta));
}

}  // namespace views
