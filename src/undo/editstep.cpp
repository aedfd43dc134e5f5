#include "undo/editstep.h"

#include <algorithm>
#include <utility>

#include "undo/history.h"

namespace undo {

namespace {

bool sameRecords(const std::vector<RecordState>& a, const std::vector<RecordState>& b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(),
                    [](const RecordState& x, const RecordState& y) { return x.index == y.index; });
}

}  // namespace

EditStep::EditStep(History& history, const QString& text, StepSide before, StepSide after,
                   bool joinsPrevious, std::function<void(bool undone)> afterApply,
                   std::function<void(bool undone)> beforeApply, bool mergesRepeats)
    : QUndoCommand(text),
      m_history(history),
      m_before(std::move(before)),
      m_after(std::move(after)),
      m_joinsPrevious(joinsPrevious),
      m_mergesRepeats(mergesRepeats),
      m_afterApply(std::move(afterApply)),
      m_beforeApply(std::move(beforeApply)) {}

void EditStep::undo() {
  if (m_beforeApply) m_beforeApply(true);
  m_history.apply(text(), m_before.records, m_before.order, m_before.selection);
  if (m_afterApply) m_afterApply(true);
}

void EditStep::redo() {
  if (std::exchange(m_done, false)) return;
  if (m_beforeApply) m_beforeApply(false);
  m_history.apply(text(), m_after.records, m_after.order, m_after.selection);
  if (m_afterApply) m_afterApply(false);
}

bool EditStep::mergeWith(const QUndoCommand* other) {
  const auto* next = dynamic_cast<const EditStep*>(other);
  // Never into the state the file was saved in: undoing back to it would be no longer true.
  if (next && m_mergesRepeats && next->m_mergesRepeats && next->text() == text() &&
      !m_history.stack().isClean() && sameRecords(m_after.records, next->m_after.records)) {
    // The same edit again on the same records: this step's before, the next one's after.
    m_after = next->m_after;
    return true;
  }
  if (!next || !next->m_joinsPrevious || m_afterApply || next->m_afterApply || m_beforeApply ||
      next->m_beforeApply)
    return false;
  // A record this step touched keeps its state before; its state after is this step's, then the
  // next one's, applied in that order.
  const std::vector<RecordState>& nextBefore = next->m_before.records;
  const std::vector<RecordState>& nextAfter = next->m_after.records;
  for (size_t i = 0; i < nextAfter.size(); ++i) {
    const int index = nextAfter[i].index;
    std::vector<RecordState>& mine = m_after.records;
    const bool known = std::any_of(mine.begin(), mine.end(),
                                   [index](const RecordState& s) { return s.index == index; });
    if (!known) m_before.records.push_back(nextBefore[i]);
    mine.push_back(nextAfter[i]);
  }
  m_before.order.insert(m_before.order.end(), next->m_before.order.begin(),
                        next->m_before.order.end());
  m_after.order.insert(m_after.order.end(), next->m_after.order.begin(), next->m_after.order.end());
  m_after.selection = next->m_after.selection;
  return true;
}

}  // namespace undo
