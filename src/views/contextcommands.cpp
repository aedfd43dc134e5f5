// The page views' context menus and the commands they carry.

#include <QTimer>
#include <algorithm>

#include "automation/classregistry.h"
#include "automation/dispatchcall.h"
#include "automation/standarddispids.h"
#include "platform/messages.h"
#include "platform/usermessages.h"
#include "project/common.h"
#include "project/library.h"
#include "project/pagerecord.h"
#include "project/projectstate.h"
#include "project/session.h"
#include "runtime/servicemode.h"
#include "undo/history.h"
#include "views/basic.h"
#include "views/childframe.h"
#include "views/contextmenu.h"
#include "views/identifiercommand.h"
#include "views/interactionstate.h"
#include "views/listeditors.h"
#include "views/mainframewindow.h"
#include "views/stendor2view.h"
#include "views/stendor2viewoperate.h"

namespace views {

using project::CCommon;
using project::ComponentRecord;

namespace {

// To the nearest multiple of 10; a remainder of 6 or more rounds up.
int roundTo10(int v) {
  // The division drops the last digit and the remainder decides whether ten is added back: 125
  // gives 120, 126 gives 130. Placement from the menu uses this to put new components on a 10-unit
  // grid.
  return v / 10 * 10 + (v % 10 >= 6 ? 10 : 0);
}

// How long findTwin waits after switching to the operator view before it asks that view to show
// the twin.
constexpr int kTwinSearchWaitMs = 500;
constexpr const char* kConnectorProgId = "QOV.ExternalContrCtrl.1";

// Queues the message for the main frame and returns at once, so the frame handles it after the
// current command has finished.
void postToFrame(platform::UINT message, platform::WPARAM wParam, platform::LPARAM lParam) {
  platform::postMessage(mainFrameWindow(), message, wParam, lParam);
}

}  // namespace

int CBasic::twinRecord(int record) const {
  const CCommon& common = session().common();
  if (!common.isValidIndex(record)) return -1;
  const ComponentRecord& r = common.record(record);
  for (int i = 0; i < common.recordCount(); ++i) {
    const ComponentRecord& other = common.record(i);
    if (i == record || other.isLink) continue;
    if (!m_isOperatorView && r.twinControl && other.control.get() == r.twinControl) return i;
    if (m_isOperatorView && r.control && other.twinControl == r.control.get()) return i;
  }
  return -1;
}

void CBasic::openContextMenu(QPoint client) {
  const InteractionState& ui = interactionState();
  if (ui.moving || ui.resizing || ui.rubberBand || ui.panning) return;
  const project::ProjectState& state = session().state();
  m_menuPoint = client;
  Menu menu;
  if (!state.running && !session().common().selection().empty())
    menu = componentMenu(*this);
  else if (!state.running || !state.standaloneMode)
    menu = pageMenu(*this);
  if (const int command = runMenu(menu, mapToGlobal(client))) runContextCommand(command);
}

void CBasic::runContextCommand(int command) {
  CCommon& common = session().common();
  const std::vector<int>& sel = common.selection();
  const int current = sel.empty() ? -1 : sel.front();
  switch (command) {
    case kCmdEditComponent: {
      // The component's own editor runs before the message returns: what it changed is a step.
      undo::EditRecording edit(session(), QStringLiteral("Изменение компонента"), {current},
                               undo::EditRecording::Scope::Records);
      editComponent(current);
      break;
    }
    case kCmdShowProperties:
      if (common.isValidIndex(current))
        postToFrame(platform::kMsgShowProperties, static_cast<platform::WPARAM>(current), 0);
      break;
    case kCmdBringToFront:
    case kCmdSendToBack: {
      undo::EditRecording edit(session(), QStringLiteral("Изменение порядка"), {current},
                               undo::EditRecording::Scope::Records);
      edit.withStackingOrder();
      changeStackingOrder(current, command == kCmdBringToFront);
      break;
    }
    case kCmdFindTwin:
      findTwin(current);
      break;
    case kCmdChangeIdentifier:
      if (common.isValidIndex(current)) {
        undo::EditRecording edit(session(), QStringLiteral("Изменение идентификатора"), {current},
                                 undo::EditRecording::Scope::Records);
        changeComponentIdentifier(*this, current);
      }
      break;
    case kCmdDelete:
      if (!sel.empty()) deleteSelection();
      break;
    case kCmdCopy:
      if (!sel.empty()) postToFrame(platform::kMsgCopySelection, 0, 0);
      break;
    case platform::kCmdSwitchInterface:
      m_frame->switchInterface();
      break;
    case platform::kCmdGroupComment: {
      undo::EditRecording edit(session(), QStringLiteral("Размещение"), {},
                               undo::EditRecording::Scope::Records);
      createGroupComment();
      break;
    }
    case platform::kCmdPasteAtPoint: {
      const QPoint at = menuPointInPage();
      postToFrame(platform::kMsgPasteAtPoint,
                  static_cast<platform::WPARAM>(static_cast<std::int32_t>(at.x())),
                  static_cast<platform::LPARAM>(at.y()));
      break;
    }
    case platform::kCmdZoomToFit:
      if (!m_isOperatorView) static_cast<CStendor2View*>(this)->zoomToFit();
      break;
    default:
      if (command >= kCmdPlaceFirst && command <= kCmdPlaceLast)
        placeFromMenu(command - kCmdPlaceFirst);
      else if (command >= kCmdConnectorFirst && command <= kCmdConnectorLast)
        placeConnector(command - kCmdConnectorFirst);
      else  // the frame's own commands: run, copy, the page submenu, the watch pane
        platform::sendMessage(mainFrameWindow(), platform::WM_COMMAND,
                              static_cast<platform::WPARAM>(command), 0);
      break;
  }
  // The properties pane follows the current item (the page when there is none).
  const int after = common.selection().empty() ? -1 : common.selection().front();
  postToFrame(platform::kMsgShowProperties, static_cast<platform::WPARAM>(after), 1);
  redrawPage();
}

void CBasic::editComponent(int record) {
  CCommon& common = session().common();
  if (!common.isValidIndex(record)) return;
  prepareListEditor(session().common(), record);
  if (common.record(record).progId == u"QOV.OPCInput.1")
    platform::sendMessage(mainFrameWindow(), platform::WM_COMMAND, platform::kCmdOpcTags, 0);
  // The tag browser may have changed the table; the record is looked up again.
  if (!common.isValidIndex(record) || !common.record(record).hasLiveControl()) return;
  platform::sendMessage(common.record(record).controlWindow(), platform::kMsgOpenEditor, 0, 0);
  session().state().modified = true;
  common.selectOnly(record);
}

void CBasic::changeStackingOrder(int record, bool toFront) {
  CCommon& common = session().common();
  if (!common.isValidIndex(record)) return;
  // The search starts from 0, so the back is at most 0.
  std::int32_t extreme = 0;
  for (int i = 0; i < common.recordCount(); ++i) {
    const ComponentRecord& r = common.record(i);
    if (r.isLink || (!r.control && !r.isGroupBox())) continue;
    extreme = toFront ? std::max(extreme, r.sortIndex) : std::min(extreme, r.sortIndex);
  }
  ComponentRecord& r = common.record(record);
  if (toFront ? r.sortIndex < extreme : r.sortIndex > extreme) {
    r.sortIndex = toFront ? extreme + 1 : extreme - 1;
    session().state().modified = true;
  }
  // At once, not posted: the renumbering is part of the edit (undo takes it back with it).
  platform::sendMessage(mainFrameWindow(), platform::kMsgZOrderChanged, 0, 0);
}

void CBasic::findTwin(int record) {
  const int twin = twinRecord(record);
  if (twin < 0 || !session().common().record(twin).hasLiveControl()) return;
  CBasic* target = m_isOperatorView ? static_cast<CBasic*>(m_frame->design())
                                    : static_cast<CBasic*>(m_frame->operate());
  m_frame->switchInterface();
  const platform::HWND window = target->handle();
  if (m_isOperatorView) {
    platform::sendMessage(window, platform::kMsgShowComponent, static_cast<platform::WPARAM>(twin),
                          0);
    return;
  }
  // The operator view shows its windows first.
  QTimer::singleShot(kTwinSearchWaitMs, target, [window, twin] {
    platform::sendMessage(window, platform::kMsgShowComponent, static_cast<platform::WPARAM>(twin),
                          0);
    // The properties pane follows the twin shown.
    postToFrame(platform::kMsgShowProperties, static_cast<platform::WPARAM>(twin), 1);
  });
}

QPoint CBasic::menuPointInPage() const {
  // The operator view only scrolls, so a click at (40, 30) with a scroll of (0, 200) is page point
  // (40, 230). The design view also zooms and pans, hence the conversion through toWorld.
  if (m_isOperatorView) return m_menuPoint + m_scroll;
  return static_cast<const CStendor2View*>(this)->toWorld(QPointF(m_menuPoint)).toPoint();
}

void CBasic::placeFromMenu(int index) {
  const project::LibraryEntry* entry = project::library().entry(index);
  if (!entry) return;
  placeComponent(*entry, QPoint(roundTo10(m_menuPoint.x()), roundTo10(m_menuPoint.y())));
}

void CBasic::placeConnector(int page) {
  const auto& pages = session().pages();
  // The caption is the connector's too: one step with the placing.
  undo::EditRecording edit(session(), QStringLiteral("Размещение"), {},
                           undo::EditRecording::Scope::Records);
  if (page < 0 || page >= static_cast<int>(pages.size())) return;
  project::LibraryEntry entry;
  entry.progId = QString::fromLatin1(kConnectorProgId);
  if (const project::LibraryEntry* known = project::library().findByProgId(entry.progId))
    entry.clsid = known->clsid;
  else if (automation::failed(automation::classes::clsidFromProgId(entry.progId, &entry.clsid)))
    return;
  // A connector lives in the block diagram only; it names the page it leads to.
  entry.inDesign = true;
  entry.inOperate = false;
  entry.name = pages[static_cast<size_t>(page)].name;
  // The operator view refuses it, as it refuses every design-only type.
  const int placed =
      placeComponent(entry, QPoint(roundTo10(m_menuPoint.x()), roundTo10(m_menuPoint.y())));
  CCommon& common = session().common();
  if (placed < 0 || !common.record(placed).hasLiveControl()) return;
  automation::putProperty(common.record(placed).dispatch(), automation::dispid::Caption,
                          automation::Variant::text(entry.name));
  common.record(placed).caption = entry.name;
}

void CBasic::createGroupComment() {
  if (m_isOperatorView) return;
  CCommon& common = session().common();
  const int index = createGroupBox(platform::Guid::create());
  ComponentRecord& r = common.record(index);
  r.caption = QStringLiteral("Компонентформирование");
  r.groupColor = 3988700;
  r.sortIndex = index;
  const QPoint centre = menuPointInPage();
  r.rect = {centre.x() - 100, centre.y() - 50, centre.x() + 100, centre.y() + 50};
  common.setSavedRect(index, r.rect);
  session().state().modified = true;
  postToFrame(platform::kMsgRebuildProjectPane, 0, 0);
}

void CBasic::keyReleased(int key) {
  if (key <= 0 || key > 0xFFFF) return;
  m_lastKeys.append(QChar(key).toLower());
  if (m_lastKeys.size() > 3) m_lastKeys.remove(0, m_lastKeys.size() - 3);
  if (m_lastKeys == u"wy1")
    runtime::SwitchServiceMode(session().common(), true);
  else if (m_lastKeys == u"wy0")
    runtime::SwitchServiceMode(session().common(), false);
}

}  // namespace views
