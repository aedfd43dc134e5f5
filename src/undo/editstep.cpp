#include "undo/editstep.h"

#include <algorithm>
#include <utility>

#include "undo/history.h"

namespace undo {

EditStep::EditStep(History& history, const QString& text, std::vector<RecordState> before,
                   std::vector<RecordState> after, std::vector<int> selectionBefore,
                   std::vector<int> selectionAfter, bool joinsPrevious)
    : QUndoCommand(text),
      m_history(history),
      m_before(std::move(before)),
      m_after(std::move(after)),
      m_selectionBefore(std::move(selectionBefore)),
      m_selectionAfter(std::move(selectionAfter)),
      m_joinsPrevious(joinsPrevious) {}

void EditStep::undo() {
  m_history.apply(m_before, m_selectionBefore);
}

void EditStep::redo() {
  if (std::exchange(m_done, false)) return;
  m_history.apply(m_after, m_selectionAfter);
}

bool EditStep::mergeWith(const QUndoCommand* other) {
  const auto* next = dynamic_cast<const EditStep*>(other);
  if (!next || !next->m_joinsPrevious) return false;
  // A record this step touched keeps its state before; its state after is this step's, then the
  // next one's, applied in that order.
  for (size_t i = 0; i < next->m_after.size(); ++i) {
    const int index = next->m_after[i].index;
    const bool known = std::any_of(m_after.begin(), m_after.end(),
                                   [index](const RecordState& s) { return s.index == index; });
    if (!known) m_before.push_back(next->m_before[i]);
    m_after.push_back(next->m_after[i]);
  }
  m_selectionAfter = next->m_selectionAfter;
  return true;
}

}  // namespace undo
