#pragma once
// One step of the undo history: the states of the records an edit touched, before and after, and
// the selection on either side.

#include <QUndoCommand>
#include <vector>

#include "undo/recordstate.h"

namespace undo {

class History;

class EditStep : public QUndoCommand {
 public:
  EditStep(History& history, const QString& text, std::vector<RecordState> before,
           std::vector<RecordState> after, std::vector<int> selectionBefore,
           std::vector<int> selectionAfter, bool joinsPrevious);

  void undo() override;
  // The first redo is the edit itself, which happened already.
  void redo() override;
  int id() const override { return 1; }
  // Only a step made to join the one before is taken in.
  bool mergeWith(const QUndoCommand* other) override;

 private:
  History& m_history;
  std::vector<RecordState> m_before, m_after;
  std::vector<int> m_selectionBefore, m_selectionAfter;
  bool m_joinsPrevious;
  bool m_done = true;
};

}  // namespace undo
