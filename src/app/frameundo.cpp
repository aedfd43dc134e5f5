// Undo and redo of the project's edits (kCmdEditUndo, kCmdEditRedo) through the session's history.

#include "app/mainframe.h"
#include "panes/propertieswnd.h"
#include "platform/messages.h"
#include "platform/usermessages.h"
#include "project/common.h"
#include "project/pagerecord.h"
#include "project/projectstate.h"
#include "project/session.h"
#include "undo/history.h"
#include "views/childframe.h"
#include "views/stendor2view.h"
#include "views/stendor2viewoperate.h"

namespace app {

bool CMainFrame::canUndo() const {
  undo::History* history = undo::History::of(session());
  return history && history->stack().canUndo();
}

bool CMainFrame::canRedo() const {
  undo::History* history = undo::History::of(session());
  return history && history->stack().canRedo();
}

QString CMainFrame::undoText() const {
  undo::History* history = undo::History::of(session());
  return history ? history->stack().undoText() : QString();
}

QString CMainFrame::redoText() const {
  undo::History* history = undo::History::of(session());
  return history ? history->stack().redoText() : QString();
}

void CMainFrame::undoEdit() {
  undo::History* history = undo::History::of(session());
  if (history && history->undo()) afterHistoryStep(*history);
}

void CMainFrame::redoEdit() {
  undo::History* history = undo::History::of(session());
  if (history && history->redo()) afterHistoryStep(*history);
}

void CMainFrame::afterHistoryStep(undo::History& history) {
  if (history.atSavedState()) m_editsAtSave = session().state().modified.edits;
  refreshModifiedMark();
  // The pane showed values read before the step; it shows the selection's as they are now.
  if (m_properties) m_properties->reset();
  const auto& selection = session().common().selection();
  showProperties(selection.empty() ? -1 : selection.front(), 1);
  if (!history.lastStepMovedOnly())
    platform::postMessage(handle(), platform::kMsgRebuildProjectPane, 0, 0);
  for (const project::PageRecord& page : session().pages()) {
    auto* frame = dynamic_cast<views::CChildFrame*>(page.frame);
    if (!frame) continue;
    frame->design()->redraw();
    frame->operate()->update();
  }
}

}  // namespace app
