#pragma once
// One step of the undo history: the states of the records an edit touched, before and after, with
// the stacking order it renumbered and the selection on either side.

#include <QUndoCommand>
#include <functional>
#include <vector>

#include "undo/recordstate.h"

namespace undo {

class History;

// What one side of a step puts back.
struct StepSide {
  std::vector<RecordState> records;
  std::vector<SortIndexState> order;
  std::vector<int> selection;
};

class EditStep : public QUndoCommand {
 public:
  EditStep(History& history, const QString& text, StepSide before, StepSide after,
           bool joinsPrevious, std::function<void(bool undone)> afterApply = {},
           std::function<void(bool undone)> beforeApply = {}, bool mergesRepeats = false);

  void undo() override;
  // The first redo is the edit itself, which happened already.
  void redo() override;
  int id() const override { return 1; }
  // Only a step made to join the one before is taken in.
  bool mergeWith(const QUndoCommand* other) override;

 private:
  History& m_history;
  StepSide m_before, m_after;
  bool m_joinsPrevious;
  bool m_mergesRepeats;
  std::function<void(bool undone)> m_afterApply;
  std::function<void(bool undone)> m_beforeApply;
  bool m_done = true;
};

}  // namespace undo
