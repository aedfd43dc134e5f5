// Closing one page: its components, group boxes and the links at them leave the project with
// it, and nothing of the project keeps pointing at its views.

#include <QCloseEvent>

#include "platform/messagebox.h"
#include "project/common.h"
#include "project/linkdragstate.h"
#include "project/pagerecord.h"
#include "project/projectstate.h"
#include "project/session.h"
#include "runtime/linkrules.h"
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
  common.clearSelection();
  for (int i = 0; i < common.recordCount(); ++i) {
    const ComponentRecord& r = common.record(i);
    if (!r.isLink && onThisPage(r) && (r.control || r.isGroupBox())) common.select(i);
  }
  m_design->deleteSelection();

  // The neutralised records keep their slots; none may keep the address of a view that goes now
  // (a later view could be made at the same address and take them for its own).
  for (int i = 0; i < common.recordCount(); ++i)
    if (onThisPage(common.record(i))) common.record(i).hostView = nullptr;
  // The undo history names records and views of the page.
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
