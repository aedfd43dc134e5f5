#pragma once
// The editor's undo history: one stack of edit steps per session (per open project). A step holds
// the states of the records an edit touched, before and after, so undoing and redoing put exactly
// those records back; its cost follows what the edit touched, not the size of the project.

#include <QString>
#include <QUndoStack>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "project/session.h"
#include "undo/recordstate.h"

namespace project {
class ProjectHost;
}

namespace undo {

// The document that undoing and redoing make records again through (its loader's element
// creation, its file links); the program has one. Without it no history is kept.
void setEditHost(project::ProjectHost* host);
project::ProjectHost* editHost();

class History : public project::SessionAttachment {
 public:
  // The session's history, made when first asked for while there is an edit host; null otherwise.
  static History* of(project::Session& session);

  QUndoStack& stack() { return m_stack; }
  // Refused (false) while the project runs, loads or saves, or when there is nothing to undo or
  // redo. A link still being drawn is abandoned first.
  bool undo();
  bool redo();
  // Opening, a new project, closing a page: the steps would name records and views that go.
  void clear();
  // A step of its own that closes a page (undoing a new page) keeps the history, and so does a
  // load that a merge being recorded makes: it appends, the records before stay where they are.
  void recordsReplaced() override {
    if (!m_applying && !m_keptThroughLoads) clear();
  }
  void keepThroughLoads(bool on) { m_keptThroughLoads = on; }

  // The project was saved: this is the state the file holds.
  void noteSaved();
  // Undoing or redoing came back to the saved state, and nothing the history does not know of
  // was edited since the save: the file holds what the project holds.
  bool atSavedState() const;
  // Every edit sets the modified flag; one made outside the history keeps the saved state from
  // being reached again.
  void noteEditsSoFar();
  void noteEditsDone();

  // Used by the steps.
  // A step that cannot put every record back (the table was changed outside the history) says so
  // in the journal, naming the step.
  void apply(const QString& step, const std::vector<RecordState>& states,
             const std::vector<SortIndexState>& order, const std::vector<int>& selection);
  // A step not made of record states (a merge): `put` changes the project and answers whether it
  // reached the step's state; the selection is put back after it.
  void applyWhole(const QString& step, const std::function<bool()>& put,
                  const std::vector<int>& selection);
  // An edit being recorded: nested ones record nothing (the outer edit takes it all in).
  bool recording() const { return m_recording; }
  // The last undo or redo only moved or sized records: the lists of components stay as they are.
  bool lastStepMovedOnly() const { return m_lastStepMovedOnly; }
  void setRecording(bool on) { m_recording = on; }
  project::Session& session() { return m_session; }

 private:
  // The oldest steps go past this many: a day of large pastes must not hold every copy.
  static constexpr int kStepLimit = 200;
  explicit History(project::Session& session) : m_session(session) {
    m_stack.setUndoLimit(kStepLimit);
  }
  bool editable() const;
  project::Session& m_session;
  QUndoStack m_stack;
  bool m_recording = false;
  bool m_savedHere = false;
  bool m_lastStepMovedOnly = false;
  bool m_applying = false;  // undoing or redoing
  bool m_keptThroughLoads = false;
  bool m_editedOutside = false;
  std::uint64_t m_editsSeen = 0;  // the modified flag's count after the last step
};

// One edit recorded from construction to commit() (or destruction). The records named (with their
// twins, and with `Scope::WithLinks` the links at them) are taken at the start and again at the
// end; records appended meanwhile are the edit's own. Records whose state did not change are left
// out, and an edit that changed nothing leaves no step.
class EditRecording {
 public:
  enum class Scope {
    Geometry,   // rectangles only: moves, sizes, alignment
    Records,    // the records' whole state: properties, placing
    WithLinks,  // and the links at them: deleting
  };
  EditRecording(project::Session& session, const QString& text, const std::vector<int>& records,
                Scope scope);
  ~EditRecording() { commit(); }
  EditRecording(const EditRecording&) = delete;
  EditRecording& operator=(const EditRecording&) = delete;

  // Joins the step to the one before (a block dropped from the library and then dragged).
  void joinPrevious() { m_joinPrevious = true; }
  // Repeats of this edit on the same records make one step (a held arrow key).
  void mergeRepeats() { m_mergeRepeats = true; }
  // The edit renumbers the stacking order of every record (a paste): it is taken whole.
  void withStackingOrder();
  // What the step does besides putting records back, after them (the interface a page shows).
  void afterApply(std::function<void(bool undone)> done) { m_afterApply = std::move(done); }
  // What the step does before putting records back (a closed page made again for them).
  void beforeApply(std::function<void(bool undone)> first) { m_beforeApply = std::move(first); }
  // A step even when no record changed: what afterApply puts back changed (a page's properties).
  void forceStep() { m_forced = true; }
  void commit();
  // Records nothing (a view that goes while the button is still down).
  void cancel();
  bool active() const { return m_history != nullptr; }

 private:
  History* m_history = nullptr;
  QString m_text;
  bool m_geometry = false;
  bool m_joinPrevious = false;
  bool m_mergeRepeats = false;
  int m_tableEnd = 0;
  std::vector<int> m_records;
  std::vector<RecordState> m_before;
  std::vector<int> m_selectionBefore;
  bool m_stacking = false;
  bool m_forced = false;
  std::function<void(bool)> m_afterApply;
  std::function<void(bool)> m_beforeApply;
  std::vector<SortIndexState> m_sortBefore;
};

}  // namespace undo
