#include "undo/history.h"

#include <algorithm>
#include <memory>
#include <unordered_set>

#include "project/common.h"
#include "project/pagerecord.h"
#include "project/projecthost.h"
#include "project/projectloader.h"
#include "project/projectstate.h"
#include "runtime/linkrules.h"
#include "undo/editstep.h"

namespace undo {

using project::CCommon;

namespace {

project::ProjectHost* g_host = nullptr;

}  // namespace

void setEditHost(project::ProjectHost* host) {
  g_host = host;
}

project::ProjectHost* editHost() {
  return g_host;
}

History* History::of(project::Session& session) {
  if (auto* history = dynamic_cast<History*>(session.editHistory())) return history;
  if (!g_host) return nullptr;
  auto made = std::unique_ptr<History>(new History(session));
  History* history = made.get();
  session.setEditHistory(std::move(made));
  return history;
}

bool History::editable() const {
  const project::ProjectState& state = m_session.state();
  return g_host && !state.running && !state.loading && !state.busy && !m_recording;
}

bool History::undo() {
  if (!editable() || !m_stack.canUndo()) return false;
  noteEditsSoFar();
  m_applying = true;
  m_stack.undo();
  m_applying = false;
  noteEditsDone();
  return true;
}

bool History::redo() {
  if (!editable() || !m_stack.canRedo()) return false;
  noteEditsSoFar();
  m_applying = true;
  m_stack.redo();
  m_applying = false;
  noteEditsDone();
  return true;
}

void History::clear() {
  m_stack.clear();
  m_savedHere = false;
}

void History::noteSaved() {
  m_stack.setClean();
  m_savedHere = true;
  m_editedOutside = false;
  noteEditsDone();
}

bool History::atSavedState() const {
  return m_savedHere && !m_editedOutside && m_stack.isClean();
}

void History::noteEditsSoFar() {
  if (m_session.state().modified.edits != m_editsSeen) m_editedOutside = true;
}

void History::noteEditsDone() {
  m_editsSeen = m_session.state().modified.edits;
}

void History::apply(const QString& step, const std::vector<RecordState>& states,
                    const std::vector<SortIndexState>& order, const std::vector<int>& selection) {
  if (!g_host) return;
  applyWhole(
      step,
      [&] {
        const bool whole = applyStates(*g_host, states);
        applyStackingOrder(m_session.common(), order);
        return whole;
      },
      selection);
  m_lastStepMovedOnly = std::all_of(states.begin(), states.end(),
                                    [](const RecordState& s) { return s.geometryOnly; });
}

void History::applyWhole(const QString& step, const std::function<bool()>& put,
                         const std::vector<int>& selection) {
  if (!g_host) return;
  CCommon& common = m_session.common();
  // A pending link is the table's last record: it would keep the edit's records from leaving.
  runtime::CancelLink(m_session);
  m_recording = true;
  if (!put())
    g_host->journal(2, project::kJournalErrorCode,
                    QStringLiteral("Шаг «") + step +
                        QStringLiteral("» выполнен не полностью: проект изменён вне истории"));
  m_recording = false;
  common.clearSelection();
  for (int i : selection)
    if (common.isValidIndex(i) && !common.record(i).guid().isNull()) common.select(i);
  m_session.state().modified = true;
  m_lastStepMovedOnly = false;
}

EditRecording::EditRecording(project::Session& session, const QString& text,
                             const std::vector<int>& records, Scope scope)
    : m_text(text), m_geometry(scope == Scope::Geometry) {
  History* history = History::of(session);
  if (!history || history->recording()) return;
  const project::ProjectState& state = session.state();
  if (state.running || state.loading || state.busy) return;
  m_history = history;
  history->noteEditsSoFar();
  history->setRecording(true);
  CCommon& common = session.common();
  m_tableEnd = common.recordCount();
  m_selectionBefore = common.selection();
  std::unordered_set<int> taken;
  std::unordered_set<platform::HWND> windows;
  auto take = [&](int index) {
    if (common.isValidIndex(index) && taken.insert(index).second) m_records.push_back(index);
  };
  for (int index : records) {
    if (!common.isValidIndex(index)) continue;
    take(index);
    const project::ComponentRecord& r = common.record(index);
    if (r.guid().isNull()) continue;
    // The twin of the other interface: the same GUID.
    for (int same : common.recordsWithGuid(r.guid())) take(same);
  }
  if (scope == Scope::WithLinks) {
    for (int index : m_records)
      if (const platform::HWND w = common.record(index).controlWindow()) windows.insert(w);
    for (int i = 0; i < common.recordCount() && !windows.empty(); ++i) {
      const project::ComponentRecord& r = common.record(i);
      if (r.isLink &&
          (windows.contains(r.link.firstWindow) || windows.contains(r.link.secondWindow)))
        take(i);
    }
  }
  m_before.reserve(m_records.size());
  for (int index : m_records)
    m_before.push_back(captureRecord(session, index, m_geometry, m_tableEnd));
}

void EditRecording::withStackingOrder() {
  if (!m_history) return;
  m_stacking = true;
  m_sortBefore = captureStackingOrder(m_history->session().common());
}

void EditRecording::cancel() {
  if (History* history = std::exchange(m_history, nullptr)) history->setRecording(false);
}

void EditRecording::commit() {
  History* history = std::exchange(m_history, nullptr);
  if (!history) return;
  history->setRecording(false);
  CCommon& common = history->session().common();
  std::vector<RecordState> before, after;
  for (size_t i = 0; i < m_records.size(); ++i) {
    RecordState now =
        captureRecord(history->session(), m_records[i], m_geometry, common.recordCount());
    if (now == m_before[i]) continue;
    before.push_back(std::move(m_before[i]));
    after.push_back(std::move(now));
  }
  // What the edit appended: placed, pasted, linked.
  for (int index = m_tableEnd; index < common.recordCount(); ++index) {
    RecordState now = captureRecord(history->session(), index, false, common.recordCount());
    if (!now.isLive()) continue;
    RecordState none;
    none.index = index;
    before.push_back(none);
    after.push_back(std::move(now));
  }
  // The stacking order of the records that were there before, where it changed (the records made
  // by the edit carry theirs in their elements).
  std::vector<SortIndexState> orderBefore, orderAfter;
  if (m_stacking) {
    const std::vector<SortIndexState> now = captureStackingOrder(common);
    size_t j = 0;
    for (const SortIndexState& was : m_sortBefore) {
      while (j < now.size() && now[j].index < was.index) ++j;
      if (j < now.size() && now[j].index == was.index && now[j].sortIndex != was.sortIndex) {
        orderBefore.push_back(was);
        orderAfter.push_back(now[j]);
      }
    }
  }
  if (after.empty() && orderAfter.empty() && !(m_forced && m_afterApply)) {
    // Nothing changed; whatever the flag counted meanwhile was no edit of the project's records.
    history->noteEditsDone();
    return;
  }
  history->stack().push(new EditStep(
      *history, m_text, {std::move(before), std::move(orderBefore), std::move(m_selectionBefore)},
      {std::move(after), std::move(orderAfter), common.selection()}, m_joinPrevious,
      std::move(m_afterApply), std::move(m_beforeApply), m_mergeRepeats));
  history->noteEditsDone();
}

}  // namespace undo
