// Closing one page: its components, group boxes and the links at them leave the project with
// it, and nothing of the project keeps pointing at its views.

#include <QCloseEvent>
#include <optional>
#include <utility>
#include <vector>

#include "platform/messagebox.h"
#include "project/common.h"
#include "project/linkdragstate.h"
#include "project/pagerecord.h"
#include "project/projectstate.h"
#include "project/session.h"
#include "runtime/linkrules.h"
#include "undo/history.h"
#include "views/childframe.h"
#include "views/framehooks.h"
#include "views/stendor2view.h"
#include "views/stendor2viewoperate.h"

namespace views {

void forgetCurrentPage(CChildFrame* frame);

namespace {

using project::CCommon;
using project::ComponentRecord;

// OK goes on with the removal. The box comes without a darkened desktop around it: under X11 a
// box opened over a desktop-wide window read back unpainted (Xvfb, with and without a window
// manager), and a question the user cannot read is worse than one without the shade.
bool userConfirmsRemoval() {
  return platform::messageBox(
             QStringLiteral("Вы действительно хотите удалить страницу из проекта ?"),
             QStringLiteral("Внимание"),
             platform::MB_OKCANCEL | platform::MB_ICONWARNING) == platform::IDOK;
}

// The closed page's record put back on a page made again at its place.
void reopenClosedPage(project::Session& session, int index, const project::PageRecord& look) {
  const FrameHooks& hooks = frameHooks();
  if (!hooks.reopenPage) return;
  auto* frame = dynamic_cast<CChildFrame*>(hooks.reopenPage(index));
  if (!frame) return;
  project::PageRecord& page = session.pages()[static_cast<size_t>(index)];
  page.name = look.name;
  page.backColor = look.backColor;
  page.foreColor = look.foreColor;
  page.startVisibility = look.startVisibility;
  page.coordinateGrid = look.coordinateGrid;
  page.left = look.left, page.top = look.top, page.right = look.right, page.bottom = look.bottom;
  frame->retitleFromPageTable();
  for (project::PageView* view : {frame->designView(), frame->operatorView()}) {
    view->setBackgroundColour(page.backColor);
    view->setGridColour(page.foreColor);
    view->setGridVisible(page.coordinateGrid != 0);
    view->setStartVisibility(page.startVisibility != 0);
  }
}

// Redone, the page goes again once its records went: nothing is left to ask about.
void closeAgain(project::Session& session, int index) {
  auto& pages = session.pages();
  if (index < 0 || index >= static_cast<int>(pages.size())) return;
  auto* frame = dynamic_cast<CChildFrame*>(pages[static_cast<size_t>(index)].frame);
  if (!frame) return;
  project::ProjectState& state = session.state();
  const bool closing = std::exchange(state.closing, true);
  frame->close();
  state.closing = closing;
}

}  // namespace

bool CChildFrame::closePage() {
  project::ProjectState& state = m_session.state();
  if (state.running || !m_design) return false;
  CCommon& common = m_session.common();
  const project::PageView* design = m_design;
  const project::PageView* operate = m_operate;
  auto onThisPage = [&](const ComponentRecord& r) {
    return r.hostView && (r.hostView == design || r.hostView == operate);
  };

  // A page that still shows a component goes unasked; an empty one (or one of group boxes only)
  // is removed only when the user says so.
  if (!state.closing) {
    bool holdsComponents = false;
    for (int i = 0; i < common.recordCount() && !holdsComponents; ++i) {
      const ComponentRecord& r = common.record(i);
      holdsComponents = !r.isLink && onThisPage(r) && r.hasLiveControl();
    }
    if (!holdsComponents && !userConfirmsRemoval()) return false;
  }

  // A link still following the mouse from a block of this page has nowhere to start from.
  const project::LinkDragState& drag = m_session.linkDrag();
  if (drag.active && common.isValidIndex(drag.pendingLink) &&
      onThisPage(common.record(drag.pendingLink)))
    runtime::CancelLink(m_session);

  // The page's components (also those whose module could not be loaded) and group boxes are
  // deleted as a selection is: neutralised in place, the surviving ends of their links told.
  // Closed by the user, that and the page itself are one step undo takes back.
  std::vector<int> onPage;
  for (int i = 0; i < common.recordCount(); ++i) {
    const ComponentRecord& r = common.record(i);
    if (!r.isLink && onThisPage(r) && (r.control || r.isGroupBox())) onPage.push_back(i);
  }
  const int pageIndex = project::pageIndexOfFrame(m_session.pages(), this);
  std::optional<undo::EditRecording> edit;
  if (!state.closing && pageIndex >= 0)
    edit.emplace(m_session, QStringLiteral("Закрытие страницы"), onPage,
                 undo::EditRecording::Scope::WithLinks);
  const project::PageRecord look =
      pageIndex >= 0 ? m_session.pages()[static_cast<size_t>(pageIndex)] : project::PageRecord{};
  common.clearSelection();
  for (int i : onPage) common.select(i);
  m_design->deleteSelection();

  // The neutralised records keep their slots; none may keep the address of a view that goes now
  // (a later view could be made at the same address and take them for its own).
  for (int i = 0; i < common.recordCount(); ++i)
    if (onThisPage(common.record(i))) common.record(i).hostView = nullptr;
  // Without a step of its own, the undo history would name records of a page that is gone.
  if (!edit || !edit->active())
    if (project::SessionAttachment* history = m_session.editHistory()) history->recordsReplaced();
  delete m_design;
  delete m_operate;
  m_design = nullptr;
  m_operate = nullptr;

  auto& pages = m_session.pages();
  const int index = project::pageIndexOfFrame(pages, this);
  if (index >= 0) pages.erase(pages.begin() + index);
  forgetCurrentPage(this);
  if (!state.closing) state.modified = true;
  if (const FrameHooks& hooks = frameHooks(); hooks.clearProperties) hooks.clearProperties();
  if (edit && edit->active()) {
    project::Session* session = &m_session;
    edit->beforeApply([session, pageIndex, look](bool undone) {
      if (undone) reopenClosedPage(*session, pageIndex, look);
    });
    edit->afterApply([session, pageIndex](bool undone) {
      if (!undone) closeAgain(*session, pageIndex);
    });
    edit->forceStep();
    edit->commit();
  }
  return true;
}

void CChildFrame::closeEvent(QCloseEvent* event) {
  if (!closePage()) {
    event->ignore();
    return;
  }
  event->accept();
  // A frame without a page area to own it goes by itself.
  if (!testAttribute(Qt::WA_DeleteOnClose)) deleteLater();
}

}  // namespace views
