/*
 * Turns pick codes and client points into edits of the session's records: selecting, linking,
 * moving, sizing, panning and zooming. A press sets a mode in the interaction state, mouseMoved
 * carries it on and leftButtonUp completes it and clears the modes, so the three belong in that
 * order. During a move a block's rect stays the base while the shifted place goes to its saved
 * rectangle; finishMoving then copies that back inside an undo recording. World y grows upwards,
 * so a record's rect.top is its lower edge on the screen. Without an OpenGL child the view paints
 * the same records plainly in paintEvent.
 */
#include "views/stendor2view.h"
#include "platform/usermessages.h"

#include <QGuiApplication>
#include <QPainter>
#include <algorithm>
#include <cmath>

#include "platform/messages.h"
#include "platform/runmode.h"
#include "project/common.h"
#include "project/contacttypes.h"
#include "project/linkdragstate.h"
#include "project/projectstate.h"
#include "project/session.h"
#include "runtime/linkrules.h"
#include "undo/history.h"
#include "views/colorref.h"
#include "views/contextmenu.h"
#include "views/designglwidget.h"
#include "views/interactionstate.h"
#include "views/mainframewindow.h"
#include "views/render/designrenderer.h"

namespace views {

using project::CCommon;
using project::ComponentRecord;

namespace {

// The same value as m_band starts with. It lies far beyond the world's half width of 6000, so a
// closed band stays out of sight.
constexpr float kParked = -1e6f;

// Integer division cuts towards zero: 37 gives 25, −37 gives −25, and anything from −24 to 24
// gives 0.
int snapped(int v) {
  return v / CStendor2View::kGridStep * CStendor2View::kGridStep;
}

// Asked once, in the constructor. Where it says no, m_gl stays null, so each use of m_gl has to
// allow for that.
bool canDrawGl() {
  return !platform::isHeadless() && QGuiApplication::platformName() != QLatin1String("offscreen");
}

}  // namespace

// One state for the whole process, made at the first call: the design views share their modes, the
// handle and the grid snapping.
InteractionState& interactionState() {
  static InteractionState state;
  return state;
}

CStendor2View::CStendor2View(CChildFrame* frame, QWidget* parent) : CBasic(frame, false, parent) {
  // OpenGL needs a display; headless views draw nothing of their own.
  if (canDrawGl()) m_gl = new DesignGlWidget(this);
}

// An edit still open here never saw its button release. It is cancelled explicitly, unlike the
// finished resize that leftButtonUp closes by resetting the pointer.
CStendor2View::~CStendor2View() {
  if (m_edit) m_edit->cancel();
}

render::CDesignRenderer* CStendor2View::renderer() const {
  return m_gl ? m_gl->renderer() : nullptr;
}

// The pan is kept in client pixels and is not touched here, so the world's origin stays where it
// is on the screen; zoomAbout holds another point still.
void CStendor2View::setZoomIndex(int index) {
  m_zoomIndex = std::clamp(index, 0, 10);
  redraw();
}

void CStendor2View::setPan(float x, float y) {
  m_panX = x, m_panY = y;
  redraw();
}

// Zoom comes first, then the pan in pixels, and y is turned over. In an 800 × 600 view at zoom 2
// without pan, world (100, 50) shows at (600, 200).
QPointF CStendor2View::toClient(float x, float y) const {
  const float z = zoom();
  return QPointF(x * z + width() / 2.0 - m_panX, height() / 2.0 - (y * z + m_panY));
}

// The exact inverse of toClient, so a change to one needs the same change in the other. The
// division holds because the smallest zoom in the table is 0.0625.
QPointF CStendor2View::toWorld(QPointF c) const {
  const float z = zoom();
  return QPointF((c.x() - width() / 2.0 + m_panX) / z, (-(c.y() - height() / 2.0) - m_panY) / z);
}

void CStendor2View::redraw() {
  if (m_gl)
    m_gl->requestFrame();
  else
    update();
}

void CStendor2View::resizeEvent(QResizeEvent* event) {
  CBasic::resizeEvent(event);
  // The OpenGL child has to cover the whole view, since paintEvent draws nothing when there is
  // one.
  if (m_gl) m_gl->setGeometry(rect());
}

// --- selecting, linking, moving ---

void CStendor2View::leftButtonDown(int pickCode, QPointF client, Qt::KeyboardModifiers modifiers) {
  if (editingRefused()) return;
  CCommon& common = session().common();
  InteractionState& state = interactionState();
  // The client point is the start for panning steps, the world point the fixed base from which a
  // move is measured.
  m_pressClient = m_lastClient = client;
  m_pressWorld = toWorld(client);
  m_linkFromPress = false;
  // An ordinary press begins an edit of its own; left set, the flag would merge this move with an
  // earlier placement in the history.
  m_moveJoinsPlacement = false;
  if (pickCode < 0) {
    // Cleared with Shift too, so a rubber band replaces the selection instead of adding to it.
    common.clearSelection();
    // The bare page: its properties are shown (index -1), if the pane is shown.
    platform::postMessage(mainFrameWindow(), platform::kMsgShowProperties,
                          static_cast<platform::WPARAM>(-1), 1);
    if (modifiers & Qt::ShiftModifier) {
      state.rubberBand = true;
      // The first two values stay at the press as the band's anchor; mouseMoved changes the last
      // two.
      m_band[0] = m_band[2] = static_cast<float>(m_pressWorld.x());
      m_band[1] = m_band[3] = static_cast<float>(m_pressWorld.y());
    } else {
      state.panning = true;
    }
    redraw();
    return;
  }
  // Code 12007 is contact 7 of record 12; part numbers from 1 to 100 are contacts, counted from
  // one.
  const int record = pickCode / 1000, part = pickCode % 1000;
  if (!common.isValidIndex(record)) return;
  if (part >= 1 && part <= 100) return clickContact(record, part);
  // Parts 902 to 909 are the grips 2 to 9 of a group box: 906 becomes handle 6, its lower left
  // corner.
  if (part >= 902 && part <= 909) {
    state.resizing = true;
    state.handle = part - 900;
    // Ends an older recording before the next is built; assigning alone would build the new one
    // while the old was still open.
    m_edit.reset();
    m_edit = std::make_unique<undo::EditRecording>(session(), QStringLiteral("Изменение размера"),
                                                   common.selection(),
                                                   undo::EditRecording::Scope::Geometry);
    return;
  }
  ComponentRecord& r = common.record(record);
  // A link that still follows the mouse is neither selected nor moved.
  if (r.isLink && r.link.beingDrawn) return;
  auto& sel = common.selection();
  const bool selected = r.selected != 0;
  if (modifiers & Qt::ControlModifier) {
    // The flag in the record and the list of indices describe the same selection, so both change
    // together.
    if (selected) {
      sel.erase(std::remove(sel.begin(), sel.end(), record), sel.end());
      r.selected = 0;
    } else {
      common.select(record);
    }
  } else if (!selected) {
    // A press on a block already selected leaves the selection alone, so that several blocks can
    // be dragged together.
    common.selectOnly(record);
  }
  // Moving begins even when Ctrl has just taken this block out; the blocks still selected then
  // follow the mouse.
  startMoving(m_pressWorld);
  if (!sel.empty()) {
    const ComponentRecord& primary = common.record(sel.front());
    if (primary.control || primary.isGroupBox())
      platform::postMessage(mainFrameWindow(), platform::kMsgShowProperties,
                            static_cast<platform::WPARAM>(sel.front()), 0);
  }
  redraw();
}

// Two clicks make a link: the first on an output (side 2 or 6), the second on an input (side 1 or
// 5). Other combinations change nothing. The contact number counts from one, the slots from zero.
void CStendor2View::clickContact(int record, int contact) {
  CCommon& common = session().common();
  ComponentRecord& r = common.record(record);
  const project::ContactSlot& s = r.contacts[contact - 1];
  const auto& rect = r.savedRect();
  runtime::LinkEnd end;
  end.window = end.component = r.controlWindow();
  end.record = record, end.type = s.type, end.side = s.side, end.contact = contact;
  project::LinkDragState& drag = session().linkDrag();
  if ((s.side == 2 || s.side == 6) && !drag.active) {
    // Side 2 sits on the right edge at a fraction of the height, side 6 on the lower edge at a
    // fraction of the width: left 100, width 200 and fraction 0.25 give x = 150.
    end.x = s.side == 2 ? rect.right : rect.left + s.xFraction * rect.width();
    end.y = s.side == 2 ? rect.top + s.yFraction * rect.height() : rect.top;
    runtime::BeginLink(session(), end, this);
    // Read after BeginLink, so that a release completes a link only if this press really began
    // one.
    m_linkFromPress = drag.active;
  } else if ((s.side == 1 || s.side == 5) && drag.active && drag.pendingLink > 0) {
    end.x = s.side == 1 ? rect.left : rect.left + s.xFraction * rect.width();
    end.y = s.side == 1 ? rect.top + s.yFraction * rect.height() : rect.bottom;
    // Opened before FinishLink changes the link's record and closed at the end of the block, so
    // the change falls inside the recording.
    undo::EditRecording edit(session(), QStringLiteral("Соединение"), {drag.pendingLink},
                             undo::EditRecording::Scope::Records);
    runtime::FinishLink(session(), end);
  }
  redraw();
}

// The base point is a parameter because a library drop also begins a move, without a press on the
// block.
void CStendor2View::startMoving(QPointF world) {
  interactionState().moving = true;
  m_pressWorld = world;
}

// The modes are tried in a fixed order and the first one set takes the movement. With none set,
// the point is still passed on, which a link being drawn needs.
void CStendor2View::mouseMoved(QPointF client, Qt::KeyboardModifiers) {
  if (editingRefused()) return;
  InteractionState& state = interactionState();
  const QPointF world = toWorld(client);
  if (state.rubberBand) {
    m_band[2] = static_cast<float>(world.x());
    m_band[3] = static_cast<float>(world.y());
  } else if (state.panning) {
    // toClient subtracts the pan, so taking the mouse's step off it makes the page follow: 10
    // pixels to the right lower m_panX by 10 and shift the picture 10 to the right.
    m_panX -= static_cast<float>(client.x() - m_lastClient.x());
    m_panY -= static_cast<float>(client.y() - m_lastClient.y());
  } else if (state.resizing) {
    resizeGroupBox(world);
  } else if (state.moving) {
    moveSelection(world);
  }
  // Stored after the branches, as panning still needs the previous point.
  m_lastClient = client;
  if (m_gl) m_gl->setMouse(client);
  if (state.rubberBand || state.panning || state.resizing || state.moving ||
      session().linkDrag().active)
    redraw();
}

// Measures from the press and not from the last point, so fractions cut off by the conversion do
// not add up. With snapping, a press at x 10 and a mouse at 47 give 37, hence a shift of 25.
void CStendor2View::moveSelection(QPointF world) {
  CCommon& common = session().common();
  int dx = static_cast<int>(world.x() - m_pressWorld.x());
  int dy = static_cast<int>(world.y() - m_pressWorld.y());
  const bool snap = interactionState().snapToGrid;
  if (snap) dx = snapped(dx), dy = snapped(dy);
  for (int index : common.selection()) {
    if (!common.isValidIndex(index)) continue;
    ComponentRecord& r = common.record(index);
    if (snap) {
      // The base itself goes onto the grid with its size kept: left 110 and width 62 become left
      // 100 and right 162.
      const int w = r.rect.width(), h = r.rect.height();
      r.rect.left = snapped(r.rect.left), r.rect.top = snapped(r.rect.top);
      r.rect.right = r.rect.left + w, r.rect.bottom = r.rect.top + h;
    }
    r.moveRect4 = {dx, dy, 0, 0};  // the move delta
    project::IntRect shown{r.rect.left + dx, r.rect.top + dy, r.rect.right + dx,
                           r.rect.bottom + dy};
    if (snap) {
      const int w = shown.width(), h = shown.height();
      shown.left = snapped(shown.left), shown.top = snapped(shown.top);
      shown.right = shown.left + w, shown.bottom = shown.top + h;
    }
    // Only the saved rectangle takes the shift. Were rect changed as well, the next mouse move
    // would add the whole distance again.
    common.setSavedRect(index, shown);
  }
}

// Makes the shown places final. The recording is opened before any rect is overwritten here and
// lasts until the method returns.
void CStendor2View::finishMoving() {
  CCommon& common = session().common();
  undo::EditRecording edit(session(), QStringLiteral("Перемещение"), common.selection(),
                           undo::EditRecording::Scope::Geometry);
  // Reading the flag also clears it, so one placement takes in one move at most.
  if (std::exchange(m_moveJoinsPlacement, false)) edit.joinPrevious();
  bool moved = false;
  for (int index : common.selection()) {
    if (!common.isValidIndex(index)) continue;
    ComponentRecord& r = common.record(index);
    // A block shown at its base has not moved; after a mere click this holds for the selection,
    // and the project is not marked as modified.
    if (r.savedRect() == r.rect) continue;
    r.rect = r.savedRect();
    r.moveRect3 = r.rect;
    r.moveRect4 = {};
    moved = true;
  }
  if (!moved) return;
  session().state().modified = true;
  // The pane read the block's place when the button went down: it shows where it is now, so
  // that the next apply starts from there.
  postSelectionToPropertiesPane();
}

// Puts the grabbed edges at the mouse instead of adding a distance. It changes rect and the saved
// rectangle together, so the release has only the recording to close.
void CStendor2View::resizeGroupBox(QPointF world) {
  CCommon& common = session().common();
  const auto& sel = common.selection();
  if (sel.empty() || !common.isValidIndex(sel.front())) return;
  ComponentRecord& r = common.record(sel.front());
  if (!r.isGroupBox()) return;
  const int x = static_cast<int>(world.x()), y = static_cast<int>(world.y());
  const int h = interactionState().handle;
  auto& rect = r.rect;
  const bool left = h == 3 || h == 6 || h == 7, right = h == 2 || h == 8 || h == 9;
  const bool lower = h == 4 || h == 6 || h == 9, upper = h == 5 || h == 7 || h == 8;
  // The opposite edge stays and limits the size to 100 × 25: with right at 300 and the mouse at
  // 250, left stops at 200.
  if (left) rect.left = std::min(x, rect.right - 100);
  if (right) rect.right = std::max(x, rect.left + 100);
  if (lower) rect.top = std::min(y, rect.bottom - 25);
  if (upper) rect.bottom = std::max(y, rect.top + 25);
  common.setSavedRect(sel.front(), rect);
  session().state().modified = true;
}

// Has no early return, so the modes are cleared even when editing is refused.
void CStendor2View::leftButtonUp(QPointF client, int pickCode) {
  InteractionState& state = interactionState();
  // A link dragged from an output ends on the input it is let go over; let go anywhere else,
  // it stays pending for a click on an input, as after a click on the output.
  if (m_linkFromPress && session().linkDrag().active && pickCode >= 0 && !editingRefused()) {
    const int record = pickCode / 1000, part = pickCode % 1000;
    if (session().common().isValidIndex(record) && part >= 1 && part <= 100)
      clickContact(record, part);
  }
  m_linkFromPress = false;
  if (state.rubberBand) {
    CCommon& common = session().common();
    // The band may have been pulled in any direction, so its corners are put in order first.
    const float x1 = std::min(m_band[0], m_band[2]), x2 = std::max(m_band[0], m_band[2]);
    const float y1 = std::min(m_band[1], m_band[3]), y2 = std::max(m_band[1], m_band[3]);
    for (int i = 0; i < common.recordCount(); ++i) {
      ComponentRecord& r = common.record(i);
      if (r.isLink || r.hostView != this || r.selected || (!r.control && !r.isGroupBox())) continue;
      const auto& q = r.rect;
      // Strictly inside: a block that touches or crosses the band is not taken.
      if (q.left > x1 && q.right < x2 && q.top > y1 && q.bottom < y2) {
        common.select(i);
      }
    }
    std::fill(std::begin(m_band), std::end(m_band), kParked);
  }
  if (state.moving) finishMoving();
  // Closes the recording of a resize; in the other modes the pointer is already null.
  m_edit.reset();
  (void)client;
  state.rubberBand = state.panning = state.moving = state.resizing = false;
  redraw();
}

void CStendor2View::rightButtonDown(int pickCode, QPoint client) {
  m_lastRightPress = client;
  if (!editingRefused()) {
    CCommon& common = session().common();
    // The test is needed because −1 / 1000 is 0, which would turn the bare page into record 0.
    const int record = pickCode < 0 ? -1 : pickCode / 1000;
    if (record < 0)
      common.clearSelection();
    else if (common.isValidIndex(record) && !common.record(record).selected &&
             !common.record(record).isGroupBox())
      common.selectOnly(record);
    redraw();
  }
  openContextMenu(client);
}

// Switches the selected blocks between 180 and 62 wide with the left edge kept. Each block flips
// its own flag, so in a mixed selection wide and narrow ones change places.
void CStendor2View::doubleClicked(int pickCode) {
  if (editingRefused() || pickCode < 0) return;
  CCommon& common = session().common();
  const int record = pickCode / 1000;
  if (!common.isValidIndex(record) || common.record(record).isGroupBox() ||
      common.record(record).isLink)
    return;
  undo::EditRecording edit(session(), QStringLiteral("Изменение размера"), common.selection(),
                           undo::EditRecording::Scope::Geometry);
  for (int index : common.selection()) {
    if (!common.isValidIndex(index)) continue;
    ComponentRecord& r = common.record(index);
    r.wide = !r.wide;
    project::IntRect shown = r.savedRect();
    shown.right = shown.left + (r.wide ? 180 : 62);
    common.setSavedRect(index, shown);
    r.rect = shown;
  }
  redraw();
}

// --- keyboard, wheel, zoom ---

bool CStendor2View::keyPressed(int key, Qt::KeyboardModifiers modifiers) {
  // False tells the caller that the key was not used here.
  if (editingRefused()) return false;
  int dx, dy;
  if (arrowStep(key, modifiers, true, dx, dy)) {
    nudgeSelection(dx, dy, modifiers & Qt::ShiftModifier);
  } else if (key == Qt::Key_Delete && !(modifiers & Qt::ShiftModifier)) {
    // Shift+Delete is the cut command's key, which does nothing.
    deleteSelection();
  } else if (key == Qt::Key_F2) {
    // A new identifier for the current component, as the rename key does elsewhere.
    runContextCommand(kCmdChangeIdentifier);
  } else if (key == Qt::Key_Escape) {
    // Escape gives up a pending link as well as the selection.
    runtime::CancelLink(session());
    session().common().clearSelection();
  } else if (key == Qt::Key_Plus || key == Qt::Key_Minus) {
    setZoomIndex(m_zoomIndex + (key == Qt::Key_Plus ? 1 : -1));
  } else {
    return false;
  }
  redraw();
  return true;
}

// The world point is taken at the old zoom, then the pan absorbs its shift. In a view 800 wide
// without pan, the cursor at 500 is over world 100; going from zoom 1 to 2 would put it at 600, so
// m_panX grows by 100.
void CStendor2View::zoomAbout(int index, QPointF client) {
  const QPointF before = toWorld(client);
  m_zoomIndex = std::clamp(index, 0, 10);
  // Keep the world point under the cursor where it was.
  const QPointF after = toClient(static_cast<float>(before.x()), static_cast<float>(before.y()));
  m_panX += static_cast<float>(after.x() - client.x());
  m_panY += static_cast<float>(after.y() - client.y());
  redraw();
}

void CStendor2View::wheelTurned(int delta, QPointF client, Qt::KeyboardModifiers modifiers,
                                bool middleButton) {
  if (modifiers & Qt::ShiftModifier) {
    m_panX -= delta / 4.0f;
  } else if (modifiers & Qt::ControlModifier) {
    m_panY -= delta / 4.0f;
  } else if (middleButton) {
    // With the middle button held the zoom jumps to an end of the table instead of going one step.
    // zoomAbout redraws by itself, hence the return.
    return zoomAbout(delta > 0 ? 10 : 0, client);
  } else {
    return zoomAbout(m_zoomIndex + (delta > 0 ? 1 : -1), client);
  }
  redraw();
}

void CStendor2View::zoomToFit() {
  CCommon& common = session().common();
  bool any = false;
  int left = 0, bottom = 0, right = 0, top = 0;
  for (int i = 0; i < common.recordCount(); ++i) {
    const ComponentRecord& r = common.record(i);
    if (r.isLink || r.hostView != this || (!r.control && !r.isGroupBox())) continue;
    const auto& q = r.rect;
    // The first block starts the box; starting from zeros would always draw the world's origin
    // into it.
    if (!any) left = q.left, right = q.right, bottom = q.top, top = q.bottom, any = true;
    left = std::min(left, q.left), right = std::max(right, q.right);
    bottom = std::min(bottom, q.top), top = std::max(top, q.bottom);
  }
  if (!any) return;
  // The lower bound of 1 prevents a division by zero. A box of 1000 × 300 in an 800 × 600 view
  // gives min(0.8, 2) = 0.8.
  const double fit = std::min(width() / std::max(1.0, double(right - left)),
                              height() / std::max(1.0, double(top - bottom)));
  int index = 0;
  // Takes the largest zoom strictly below the fit, so 0.8 gives 0.75, and an exact 1 also gives
  // 0.75 and leaves a margin. If even the smallest is too large, index 0 remains.
  for (int i = 10; i >= 0; --i)
    if (kZoomTable[i] < fit) {
      index = i;
      break;
    }
  m_zoomIndex = index;
  // Centre the box: its centre shows at the client centre.
  const float cx = (left + right) / 2.0f, cy = (bottom + top) / 2.0f;
  // zoom() reads the index just set, so this must follow it. The signs differ because toClient
  // subtracts m_panX from x but adds m_panY to the upward y.
  m_panX = cx * zoom();
  m_panY = -cy * zoom();
  redraw();
}

// --- showing a component ---

void CStendor2View::showComponent(int record) {
  CCommon& common = session().common();
  if (!common.isValidIndex(record)) return;
  common.selectOnly(record);
  // Index 5 is zoom 1, so the pan below needs no factor. The corner at left and rect.top comes to
  // the client centre.
  m_zoomIndex = 5;
  const auto& r = common.record(record).rect;
  m_panX = static_cast<float>(r.left);
  m_panY = static_cast<float>(-r.top);
  redraw();
}

platform::LRESULT CStendor2View::windowProc(platform::UINT message, platform::WPARAM wParam,
                                            platform::LPARAM lParam) {
  if (message == platform::kMsgShowComponent) {
    showComponent(static_cast<int>(wParam));
    return 0;
  }
  return CBasic::windowProc(message, wParam, lParam);
}

// --- painting without OpenGL ---

void CStendor2View::paintEvent(QPaintEvent*) {
  if (m_gl) return;
  QPainter p(this);
  p.fillRect(rect(), fromColorRef(backgroundColour()));
  if (gridVisible()) {
    QColor grid = fromColorRef(gridColour());
    grid.setAlpha(150);
    p.setPen(grid);
    const double step = kGridStep * zoom();
    const QPointF origin = toClient(0, 0);
    // fmod keeps the sign: with step 25 an origin at −30 starts the lines at −5, one at 410 starts
    // them at 10, so they stay fixed to the world.
    for (double x = std::fmod(origin.x(), step); x < width(); x += step)
      p.drawLine(QPointF(x, 0), QPointF(x, height()));
    for (double y = std::fmod(origin.y(), step); y < height(); y += step)
      p.drawLine(QPointF(0, y), QPointF(width(), y));
  }
  const CCommon& common = session().common();
  for (int i = 0; i < common.recordCount(); ++i) {
    const ComponentRecord& r = common.record(i);
    if (r.hostView != this || r.isLink) continue;
    if (!r.isGroupBox() && !r.control) continue;
    // The saved rectangle shows a block where the mouse has it during a move, before rect follows.
    const auto& q = r.savedRect();
    // The larger y is the upper edge on the screen, so bottom goes into the first corner.
    const QRectF box(toClient(q.left, q.bottom), toClient(q.right, q.top));
    p.setPen(r.selected ? QColor(255, 51, 51)
                        : fromColorRef(r.isGroupBox() ? r.groupColor : 0x242424));
    p.fillRect(box, r.isGroupBox() ? QColor(255, 255, 255, 60) : QColor(230, 230, 230));
    p.drawRect(box);
    // The text area begins 18 pixels above the box and reaches 40 beyond each side, which leaves
    // room for captions wider than a narrow block.
    p.drawText(box.adjusted(-40, -18, 40, 0), Qt::AlignHCenter | Qt::AlignTop, r.caption);
  }
}

}  // namespace views
