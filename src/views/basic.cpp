/*
 * Forms the common base of a page's two views, the design view and the operator view, and hosts
 * the component controls placed on them. A dropped library entry goes from dropLibraryComponent
 * through placeComponent to placeTwin, which has createComponentSite append a record and create
 * its control. A component offered in both interfaces gets two records, twins that share one GUID
 * and know each other's window. Records and selection live in the session's CCommon, shared by
 * both views, so the views pass record indices around. Edits construct an undo::EditRecording
 * before they change anything, and events and messages from controls are mapped back to records by
 * control id or window.
 */
#include "views/basic.h"
#include "platform/usermessages.h"

#include "automation/dispatchcall.h"
#include "automation/standarddispids.h"
#include "platform/messages.h"
#include "platform/messagetarget.h"
#include "platform/widgets/windowops.h"
#include "project/common.h"
#include "project/libraryentry.h"
#include "project/projectstate.h"
#include "project/session.h"
#include "runtime/componentevents.h"
#include "runtime/contacts.h"
#include "runtime/linkrules.h"
#include "runtime/serverlists.h"
#include "undo/history.h"
#include "views/childframe.h"
#include "views/framehooks.h"
#include "views/mainframewindow.h"
#include "views/stendor2view.h"
#include "views/stendor2viewoperate.h"

namespace views {

using namespace automation;
using project::CCommon;

namespace {

// The component's caption into its record. The project pane lists components by caption, so it
// is rebuilt when one changes (a load rebuilds it once at its end).
void rereadCaption(const project::ProjectState& state, project::ComponentRecord& r) {
  QString caption = getTextProperty(r.dispatch(), dispid::Caption, r.caption);
  // An unchanged caption stops here, so repeated notices do not cause the project pane to be
  // rebuilt.
  if (caption == r.caption) return;
  r.caption = std::move(caption);
  if (!state.loading)
    platform::postMessage(mainFrameWindow(), platform::kMsgRebuildProjectPane, 0, 0);
}

}  // namespace

CBasic::CBasic(CChildFrame* frame, bool isOperatorView, QWidget* parent)
    : platform::Window(parent), m_frame(frame), m_isOperatorView(isOperatorView) {
  setAcceptDrops(true);
}

CBasic::~CBasic() = default;

project::Session& CBasic::session() const {
  return m_frame->session();
}

platform::HWND CBasic::frameWindow() const {
  return m_frame ? m_frame->handle() : 0;
}

// Appends a record, creates its control as a child of this view and returns the record's index.
// The record owns the control site; hostView points back to this view without owning it. The
// rectangle and caption are left to the caller, placeTwin for a fresh placement.
int CBasic::createComponentSite(const platform::Guid& clsid, const QString& progId,
                                const platform::Guid& guid, bool operatorTwin) {
  CCommon& common = session().common();
  const int index = common.appendRecord(guid, progId);
  project::ComponentRecord& r = common.record(index);
  r.control = std::make_unique<ControlSite>();
  ControlCreateParams params;
  params.parent = handle();
  params.sink = this;
  // The id carries the record index: record 7 gets the first component id plus 7, and
  // onControlEvent subtracts the same base to find record 7 again. A record that changed its index
  // would break this.
  params.controlId = platform::kFirstComponentControlId + index;
  params.visible = true;
  // Components do not react to the mouse while the page is edited: the view does the hit testing.
  params.enabled = false;
  r.control->create(clsid, params);
  if (QWidget* w = platform::widgetFromHandle(r.controlWindow()))
    w->setAttribute(Qt::WA_TransparentForMouseEvents);
  r.hostView = this;
  const auto& state = session().state();
  // During a load only operator twins are listed here. Outside a load every live control is.
  if (r.hasLiveControl() && (!state.loading || operatorTwin))
    m_controlWindows.push_back(r.controlWindow());
  r.isOperatorView = operatorTwin ? 1 : 0;
  r.labelVisible = operatorTwin ? 0 : 1;
  // Operator twins sit at their rectangle less the scroll position.
  if (m_isOperatorView && r.hasLiveControl()) {
    IDispatch* disp = r.dispatch();
    putProperty(disp, dispid::LeftX, Variant::i4(r.rect.left - m_scroll.x()));
    putProperty(disp, dispid::LeftY, Variant::i4(r.rect.top - m_scroll.y()));
    // A fresh record has no rectangle yet: sizing a shown control to it would make the control
    // take that empty size as its own before placement reads its face size.
    if (r.rect.width() > 0 && r.rect.height() > 0)
      platform::moveWindow(r.controlWindow(), r.rect.left - m_scroll.x(), r.rect.top - m_scroll.y(),
                           r.rect.width(), r.rect.height(), false);
  }
  // Filters and formula channels tell their servers (once per component, whichever twin).
  runtime::RegisterServerComponent(session().common(), index);
  return index;
}

// Creates one twin at `point` and returns its index. A null `guid` asks for a new one; for the
// second twin the caller passes the first one's GUID, which is what pairs them.
int CBasic::placeTwin(const project::LibraryEntry& entry, QPointF point,
                      const platform::Guid& guid) {
  CCommon& common = session().common();
  const bool operatorTwin = m_isOperatorView;
  const int index = createComponentSite(
      entry.clsid, entry.progId, guid.isNull() ? platform::Guid::create() : guid, operatorTwin);
  project::ComponentRecord& r = common.record(index);
  // Placed components are known to the view whatever their twin.
  if (r.hasLiveControl() && std::find(m_controlWindows.begin(), m_controlWindows.end(),
                                      r.controlWindow()) == m_controlWindows.end())
    m_controlWindows.push_back(r.controlWindow());
  IDispatch* disp = r.dispatch();
  r.caption = getTextProperty(disp, dispid::Caption, r.caption);
  r.labelVisible = operatorTwin ? 0 : 1;
  session().state().modified = true;
  if (operatorTwin)
    platform::sendMessage(r.controlWindow(), platform::kMsgFillColour, m_backgroundColour, 0);
  // The casts drop the fraction towards zero: 12.7 becomes 12.
  const int x = static_cast<int>(point.x()), y = static_cast<int>(point.y());
  if (r.hasLiveControl()) {
    if (operatorTwin) {
      const int w = getIntProperty(disp, dispid::CompWidth),
                h = getIntProperty(disp, dispid::CompHeight);
      platform::moveWindow(r.controlWindow(), x, y, w, h, true);
      r.rect = {x + m_scroll.x(), y + m_scroll.y(), x + m_scroll.x() + w, y + m_scroll.y() + h};
      putProperty(disp, dispid::LeftX, Variant::i4(x));
      putProperty(disp, dispid::LeftY, Variant::i4(y));
    }
    // The window handle serves as the component's unique id and is written to both the record and
    // the control, so it has to wait until the control is live.
    common.setUniqueId(index, r.controlWindow());
    putProperty(disp, dispid::uniqueIdent,
                Variant::i4(static_cast<std::int32_t>(r.controlWindow())));
  }
  // A block starts out 62 wide and 50 high. Placed at (100, 40) on the design view it is saved as
  // left 100, top 40, right 162, bottom 90, and the record takes that as its rectangle.
  common.setSavedRect(index, {x, y, x + 62, y + 50});
  if (!operatorTwin) r.rect = r.savedRect();
  platform::sendMessage(r.controlWindow(), platform::kMsgContacts, 0, 1);
  return index;
}

// Places the entry on this view and, if the entry has the other interface too, its twin on the
// other view. Returns the index of the record made on this view, or -1 if the entry is not offered
// here.
int CBasic::placeComponent(const project::LibraryEntry& entry, QPoint client) {
  CCommon& common = session().common();
  // Lives until the function returns, so both twins fall into one undo step.
  undo::EditRecording edit(session(), QStringLiteral("Размещение"), {},
                           undo::EditRecording::Scope::Records);
  // Cleared before the checks below, so a refused drop ends the drag as well.
  session().dragFromLibrary().active = false;
  session().dragFromLibrary().dropping = false;
  CBasic* design = m_frame->design();
  CBasic* operate = m_frame->operate();
  int placed = -1;
  // Tells each control the other's window. Only `b` gets a pointer to the other control; both
  // callers pass the design twin as `b`. The pointer does not own: it is good only while the
  // record of `a` keeps its control.
  auto introduce = [&](int a, int b) {
    putProperty(common.record(a).dispatch(), dispid::SecondIdent,
                Variant::i4(static_cast<std::int32_t>(common.record(b).controlWindow())));
    putProperty(common.record(b).dispatch(), dispid::SecondIdent,
                Variant::i4(static_cast<std::int32_t>(common.record(a).controlWindow())));
    common.record(b).twinControl = common.record(a).control.get();
  };
  if (!m_isOperatorView) {
    if (!entry.inDesign) return -1;
    // The operator twin is made first, so that its GUID is there for the design twin. If the entry
    // has no operator side, `op` stays -1 and the design twin gets a GUID of its own.
    int op = -1;
    if (entry.inOperate)
      op = operate->placeTwin(entry, QPointF(0, 25) + QPointF(operate->scrollPosition()), {});
    // The cast relies on each view that is not an operator view being a CStendor2View.
    const QPointF world = static_cast<CStendor2View*>(this)->toWorld(QPointF(client));
    placed = placeTwin(entry, world, op >= 0 ? common.record(op).guid() : platform::Guid{});
    if (op >= 0) introduce(op, placed);
  } else {
    if (!entry.inOperate) return -1;
    placed = placeTwin(entry, QPointF(client + m_scroll), {});
    if (placed >= 0) raise();
    if (entry.inDesign && placed >= 0) {
      const int d = design->placeTwin(entry, QPointF(0, -25), common.record(placed).guid());
      platform::showWindow(common.record(d).controlWindow(), false);
      introduce(placed, d);
      raise();
    }
  }
  // Posted, not sent: the pane is rebuilt after this call has returned, when both twins are
  // complete.
  platform::postMessage(mainFrameWindow(), platform::kMsgRebuildProjectPane, 0, 0);
  design->update();
  return placed;
}

bool CBasic::editingRefused() const {
  return session().state().running;
}

// Turns an arrow key into a step of 5, or of 1 with Ctrl held. `yUp` is for a view whose y grows
// upwards: Up then gives dy = 5, otherwise -5. For any other key it returns false with dx and dy
// set to 0.
bool CBasic::arrowStep(int key, Qt::KeyboardModifiers modifiers, bool yUp, int& dx, int& dy) {
  const int step = (modifiers & Qt::ControlModifier) ? 1 : 5;
  const int up = yUp ? step : -step;
  dx = dy = 0;
  switch (key) {
    case Qt::Key_Left:
      dx = -step;
      return true;
    case Qt::Key_Right:
      dx = step;
      return true;
    case Qt::Key_Up:
      dy = up;
      return true;
    case Qt::Key_Down:
      dy = -up;
      return true;
    default:
      return false;
  }
}

// Moves or resizes the selected records and returns the indices it changed, so that the caller can
// act on those alone. Only the stored rectangles change here; no control window is moved. With dx
// = 5, a rectangle from left 10 to right 72 becomes 15 to 77 when moved and 10 to 77 when resized.
std::vector<int> CBasic::nudgeSelection(int dx, int dy, bool resize) {
  CCommon& common = session().common();
  // Constructed before the loop, because it has to take the old rectangles.
  undo::EditRecording edit(
      session(), resize ? QStringLiteral("Изменение размера") : QStringLiteral("Перемещение"),
      common.selection(), undo::EditRecording::Scope::Geometry);
  edit.mergeRepeats();  // a held arrow key is one step
  std::vector<int> touched;
  for (int i : common.selection()) {
    if (!common.isValidIndex(i)) continue;
    auto& r = common.record(i).rect;
    if (resize)
      r.right += dx, r.bottom += dy;
    else
      r = {r.left + dx, r.top + dy, r.right + dx, r.bottom + dy};
    // The saved rectangle has to follow the current one, or the two would disagree after the step.
    common.setSavedRect(i, r);
    touched.push_back(i);
  }
  // A selection without a valid record leaves the project unmodified and the pane alone.
  if (!touched.empty()) {
    session().state().modified = true;
    postSelectionToPropertiesPane();
  }
  return touched;
}

// Sends the first selected record only. With nothing selected no message goes out and the pane
// keeps what it shows.
void CBasic::postSelectionToPropertiesPane() const {
  const auto& sel = session().common().selection();
  if (sel.empty()) return;
  // Mode 1: a hidden pane stays hidden and is refreshed when it is shown.
  platform::postMessage(mainFrameWindow(), platform::kMsgShowProperties,
                        static_cast<platform::WPARAM>(sel.front()), 1);
}

void CBasic::deleteSelection() {
  CCommon& common = session().common();
  const auto& sel = common.selection();
  // The emptiness test matters, since all_of is true for an empty range and would give the step
  // the name for deleting a link.
  const bool linksOnly = !sel.empty() && std::all_of(sel.begin(), sel.end(), [&](int i) {
    return common.isValidIndex(i) && common.record(i).isLink;
  });
  // Noted now, because `sel` refers to the live selection, which the deletion below can change.
  const bool deletes = !sel.empty();
  // Deleting a component takes its links with it, so the recording has to cover them besides the
  // selection.
  undo::EditRecording edit(
      session(), linksOnly ? QStringLiteral("Удаление связи") : QStringLiteral("Удаление"),
      common.selection(), undo::EditRecording::Scope::WithLinks);
  runtime::DeleteSelection(common);
  platform::postMessage(mainFrameWindow(), platform::kMsgRebuildProjectPane, 0, 0);
  // The pane showed what went: an edit there would write to nothing, and the rows would stay on
  // screen until another record is chosen.
  if (const FrameHooks& hooks = frameHooks(); deletes && hooks.clearProperties)
    hooks.clearProperties();
}

void CBasic::redrawPage() {
  m_frame->design()->redraw();
  m_frame->operate()->update();
}

// Keeps record indices, not GUIDs. Whatever happens before restoreSelection() must leave records
// in their slots, or the indices will name others.
void CBasic::saveSelection() {
  m_savedSelection = session().common().selection();
}

// Replaces the current selection. Indices past the end of the table are dropped; the saved list
// itself stays, so it can be restored again.
void CBasic::restoreSelection() {
  CCommon& common = session().common();
  common.clearSelection();
  for (int i : m_savedSelection) {
    if (!common.isValidIndex(i)) continue;
    common.select(i);
  }
}

// Brings record and control back in step after the control's properties were written from outside,
// as undo's updateInPlace does. Records hosted by the other view are ignored, as are those without
// a live control. The contacts message can make a block change its height, so a caller that needs
// an exact rectangle sets it afterwards.
void CBasic::refreshRecord(int record) {
  CCommon& common = session().common();
  if (!common.isValidIndex(record)) return;
  project::ComponentRecord& r = common.record(record);
  if (r.hostView != this || !r.hasLiveControl()) return;
  rereadCaption(session().state(), r);
  r.labelVisible = r.isOperatorView ? 0 : 1;
  platform::sendMessage(r.controlWindow(), platform::kMsgContacts, 0, 1);
}

int CBasic::dropLibraryComponent(const project::LibraryEntry& entry, QPoint client) {
  CCommon& common = session().common();
  if (m_isOperatorView) {
    // To the nearest multiple of 10; a remainder of 6 or more rounds up.
    auto round10 = [](int v) { return v / 10 * 10 + (v % 10 >= 6 ? 10 : 0); };
    // A drop at (37, 35) lands at (40, 30).
    return placeComponent(entry, QPoint(round10(client.x()), round10(client.y())));
  }
  // The old selection goes first, so that the new block ends up as the only one selected and the
  // move begun below takes nothing else along.
  common.clearSelection();
  const int placed = placeComponent(entry, client);
  if (placed < 0) return -1;
  // placeComponent makes the design twin after the operator twin, so on this view the last record
  // is the one just placed.
  const int last = common.recordCount() - 1;
  common.select(last);
  session().state().modified = true;
  // The new block follows the mouse until the button is released.
  auto* design = static_cast<CStendor2View*>(this);
  design->leftButtonDown(last * 1000, QPointF(client), Qt::NoModifier);
  // The placement's own recording ended when placeComponent returned, so the flag marks the move
  // started here as part of that placement.
  design->m_moveJoinsPlacement = true;
  return placed;
}

// A group box is a record without a control site. hostView still has to be set: undo's
// captureRecord finds the page and the interface through it.
int CBasic::createGroupBox(const platform::Guid& guid) {
  CCommon& common = session().common();
  const int index = common.appendRecord(guid, QString::fromLatin1(project::kGroupBoxProgId));
  common.record(index).hostView = this;
  return index;
}

// Takes positions relative to this view's window. The caller subtracts the scroll position first,
// as undo's putGeometry does.
void CBasic::placeControlWindow(platform::HWND window, int x, int y, int width, int height) {
  platform::moveWindow(window, x, y, width, height, true);
}

// placeTwin also hands this colour to each operator twin it places from then on.
void CBasic::setBackgroundColour(std::uint32_t colour) {
  m_backgroundColour = colour;
  update();
}

void CBasic::setGridColour(std::uint32_t colour) {
  m_gridColour = colour;
  update();
}

void CBasic::setGridVisible(bool visible) {
  m_gridVisible = visible;
  update();
}

project::PageFrame* CBasic::pageFrame() {
  return m_frame;
}

// Ids outside the component range belong to other children and are dropped; within it, subtracting
// the base gives the record index.
void CBasic::onControlEvent(int controlId, DISPID dispid, std::span<Variant> args) {
  if (controlId < platform::kFirstComponentControlId ||
      controlId > platform::kLastComponentControlId)
    return;
  runtime::dispatchComponentEvent(*this, controlId - platform::kFirstComponentControlId, dispid,
                                  args);
}

// Handles the messages that components and the frame address to a view and returns 0 for them;
// anything else goes to the base class.
platform::LRESULT CBasic::windowProc(platform::UINT message, platform::WPARAM wParam,
                                     platform::LPARAM lParam) {
  CCommon& common = session().common();
  if (message == platform::kMsgCaptionChanged) {
    // wParam names the component's window. The component may be gone by the time the message
    // arrives, so the index is checked before use.
    const int index = common.findRecordByWindow(static_cast<platform::HWND>(wParam));
    if (lParam < 10 && common.isValidIndex(index))
      rereadCaption(session().state(), common.record(index));
    // The design view draws in a window of its own, which update() would not reach.
    if (!session().state().loading) scheduleRepaint();
    return 0;
  }
  // Only the design view retitles the frame. An operator view lets this message fall through to
  // the base class.
  if (message == platform::kMsgRetitlePage && !m_isOperatorView) {
    m_frame->retitleFromPageTable();
    update();
    return 0;
  }
  if (message == platform::kMsgShowComponent) {
    update();
    return 0;
  }
  // A command for the view, as its menus give them (components post 1034, for instance).
  if (message == platform::WM_COMMAND) {
    // The low 16 bits of wParam carry the command id. While the project runs, the command is
    // swallowed without effect.
    if (!session().state().running) runContextCommand(static_cast<int>(wParam & 0xFFFF));
    return 0;
  }
  return platform::Window::windowProc(message, wParam, lParam);
}

}  // namespace views
