// Undo and redo of the project's edits (kCmdEditUndo, kCmdEditRedo) through the session's history.

#include "app/mainframe.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <utility>

#include "panes/propertieswnd.h"
#include "platform/commandids.h"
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

namespace {

// Ctrl+Z and the redo keys belong to a text box of the window while it has something of its own
// to undo or redo (the box takes them before the window's shortcuts see them); otherwise they
// undo the project's edits. The library's filter box, which has the focus at the start, would
// take them all.
class TextBoxUndoKeys : public QObject {
 public:
  explicit TextBoxUndoKeys(CMainFrame& frame) : QObject(&frame), m_frame(frame) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::KeyPress) return false;
    auto* edit = qobject_cast<QLineEdit*>(watched);
    if (!edit || !belongsToFrame(edit)) return false;
    auto* key = static_cast<QKeyEvent*>(event);
    const QKeySequence pressed(key->keyCombination());
    if (key->matches(QKeySequence::Undo) && !edit->isUndoAvailable())
      return m_frame.commands().execute(platform::kCmdEditUndo), true;
    const bool redo = key->matches(QKeySequence::Redo) ||
                      pressed == QKeySequence(Qt::CTRL | Qt::Key_Y) ||
                      pressed == QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z);
    if (redo && !edit->isRedoAvailable())
      return m_frame.commands().execute(platform::kCmdEditRedo), true;
    return false;
  }

 private:
  // Docked or floating (a floating pane is a window of its own, still the frame's child).
  bool belongsToFrame(const QWidget* widget) const {
    for (; widget; widget = widget->parentWidget())
      if (widget == &m_frame) return true;
    return false;
  }
  CMainFrame& m_frame;
};

}  // namespace

void CMainFrame::watchTextBoxUndoKeys() {
  qApp->installEventFilter(new TextBoxUndoKeys(*this));
}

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

void CMainFrame::addPageAsEdit() {
  undo::EditRecording edit(session(), QStringLiteral("Новая страница"), {},
                           undo::EditRecording::Scope::Records);
  views::CChildFrame* page = newPage();
  const int index = page ? project::pageIndexOfFrame(session().pages(), page) : -1;
  if (index < 0) return;
  const project::PageRecord made = session().pages()[static_cast<size_t>(index)];
  edit.afterApply([this, index, made](bool undone) {
    auto& pages = session().pages();
    if (undone) {
      // The last page, empty again: the steps on it were undone before.
      if (index == static_cast<int>(pages.size()) - 1) closePageUnasked(index);
      return;
    }
    if (index != static_cast<int>(pages.size())) return;
    views::CChildFrame* again = newPage();
    const int now = again ? project::pageIndexOfFrame(pages, again) : -1;
    if (now < 0) return;
    project::PageRecord& record = pages[static_cast<size_t>(now)];
    record.name = made.name;
    record.backColor = made.backColor;
    record.foreColor = made.foreColor;
    record.startVisibility = made.startVisibility;
    record.coordinateGrid = made.coordinateGrid;
    record.left = made.left, record.top = made.top;
    record.right = made.right, record.bottom = made.bottom;
    platform::postMessage(again->design()->window(), platform::kMsgRetitlePage, 0, 0);
  });
  edit.forceStep();
}

void CMainFrame::closePageUnasked(int index) {
  auto& pages = session().pages();
  if (index < 0 || index >= static_cast<int>(pages.size())) return;
  auto* frame = dynamic_cast<views::CChildFrame*>(pages[static_cast<size_t>(index)].frame);
  if (!frame) return;
  project::ProjectState& state = session().state();
  const bool closing = std::exchange(state.closing, true);  // no question for it
  frame->close();
  state.closing = closing;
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
