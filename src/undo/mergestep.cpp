/*
 * Keeps a merge as one undoable step by noting where the tables ended on either side of it.
 * MergeRecording takes the ends, settings, stacking order and selection when constructed, and
 * commit() takes them again after the load and pushes a MergeStep holding both sides with the
 * loaded bytes. Undo cuts the records and pages back to the earlier ends; redo writes the bytes to
 * the load path and runs an ordinary project load. Both directions go through History::applyWhole,
 * and report false when the tables did not match the noted ends.
 */
#include "undo/mergestep.h"

#include <QFile>
#include <QUndoCommand>
#include <utility>

#include "platform/atomicfile.h"
#include "platform/projectfolder.h"
#include "project/common.h"
#include "project/projecthost.h"
#include "project/projectloader.h"
#include "project/session.h"
#include "runtime/serverlists.h"
#include "runtime/watchhook.h"
#include "undo/history.h"

namespace undo {

namespace {

using project::CCommon;

// The initialiser is positional, so its order has to follow the members of ProjectSettings. The
// folder comes from the platform layer, the rest from the session's state.
ProjectSettings settingsOf(project::Session& session) {
  const project::ProjectState& state = session.state();
  return {state.projectPath,       state.loadedFilePath,     platform::projectFolder(),
          state.projectXmlVersion, state.checkConfiguration, state.compileParams};
}

// Besides storing the values it pushes size and title to the frame, which plain assignments to the
// state would leave showing the other side's settings.
void putSettings(project::ProjectHost& host, const ProjectSettings& settings) {
  project::ProjectState& state = host.session().state();
  state.projectPath = settings.projectPath;
  state.loadedFilePath = settings.loadedFilePath;
  platform::setProjectFolder(settings.projectFolder);
  state.projectXmlVersion = settings.projectXmlVersion;
  state.checkConfiguration = settings.checkConfiguration;
  state.compileParams = settings.compileParams;
  host.feedback().setRibbonSizeBoxes(settings.compileParams.cx, settings.compileParams.cy);
  host.feedback().updateTitle();
}

TableEnds endsOf(project::Session& session) {
  return {session.common().recordCount(), session.pages().size()};
}

// The records from `end` on leave the table. A merge appended them together, links after the
// components at their ends, so no record before `end` is told of them: they are neutralised front
// to back (a twin after the first record of its GUID, as a deletion goes), then taken off the end.
void takeOffFrom(CCommon& common, int end) {
  for (int i = end; i < common.recordCount(); ++i) {
    const project::ComponentRecord& r = common.record(i);
    if (!r.isLink && r.control) {
      // Both calls find the component by its index, so they come while the record still stands
      // with its control, before it is neutralised.
      runtime::UnregisterServerComponent(common, i);
      runtime::watchRemove(i);
    }
    common.neutralise(i);
  }
  // Going backwards, each removal takes the last record and shifts no other. With `end` 10 and 13
  // records it removes 12, 11, then 10.
  for (int i = common.recordCount() - 1; i >= end; --i) common.removeRecord(i);
}

class MergeStep : public QUndoCommand {
 public:
  // What one end of the step must restore. linkGuids stays empty on the side before the merge,
  // since undo removes those links.
  struct Side {
    TableEnds ends;
    ProjectSettings settings;
    std::vector<SortIndexState> order;
    std::vector<int> selection;
    // The merge's links: a load gives every link a GUID of its own, the file keeps it.
    std::vector<std::pair<int, platform::Guid>> linkGuids;
  };
  MergeStep(History& history, const QString& text, std::function<void()> closeLastPage, Side before,
            Side after, QByteArray loaded, QString loadPath)
      : QUndoCommand(text),
        m_history(history),
        m_closeLastPage(std::move(closeLastPage)),
        m_before(std::move(before)),
        m_after(std::move(after)),
        m_loaded(std::move(loaded)),
        m_loadPath(std::move(loadPath)) {}

  void undo() override {
    m_history.applyWhole(
        text(), [this] { return takeBack(); }, m_before.selection);
  }
  // The first redo is the merge itself, which happened already.
  void redo() override {
    // QUndoStack::push() calls redo() at once. The flag starts true, so that call only clears it,
    // and later calls load again.
    if (std::exchange(m_done, false)) return;
    m_history.applyWhole(
        text(), [this] { return loadAgain(); }, m_after.selection);
  }

 private:
  // Returns false with nothing touched if the tables are already shorter than before the merge.
  // Otherwise it cuts back, and returns true only if it started from the merge's exact ends and
  // every extra page closed. From 14 records and 3 pages to 10 and 2, it drops records 13 to 10
  // and closes one page.
  bool takeBack() {
    project::ProjectHost* host = editHost();
    project::Session& session = m_history.session();
    const TableEnds now = endsOf(session);
    if (!host || now.records < m_before.ends.records || now.pages < m_before.ends.pages)
      return false;
    // Records go before pages, because m_closeLastPage expects a page whose records have left it.
    takeOffFrom(session.common(), m_before.ends.records);
    bool whole = now.records == m_after.ends.records && now.pages == m_after.ends.pages;
    while (session.pages().size() > m_before.ends.pages) {
      const size_t pages = session.pages().size();
      m_closeLastPage();
      // A callback that closed nothing would keep this loop running for ever, so the count must
      // fall each time.
      if (session.pages().size() >= pages) {
        whole = false;
        break;
      }
    }
    applyStackingOrder(session.common(), m_before.order);
    putSettings(*host, m_before.settings);
    return whole;
  }

  bool loadAgain() {
    project::ProjectHost* host = editHost();
    project::Session& session = m_history.session();
    if (!host) return false;
    const TableEnds now = endsOf(session);
    // Compared before the load, which moves the ends. A mismatch does not stop the load but makes
    // the result false.
    const bool fits = now.records == m_before.ends.records && now.pages == m_before.ends.pages;
    // Through the file the merge loaded, so that the journal and the project name it as then.
    if (!platform::writeFileAtomically(m_loadPath, m_loaded)) return false;
    const bool loaded = project::LoadProject(*host, m_loadPath);
    // The file goes whether or not the load succeeded; m_loaded keeps the bytes for the next redo.
    QFile::remove(m_loadPath);
    CCommon& common = session.common();
    // The noted GUIDs are matched by index, which works because the load appends the records in
    // the same places. An index that no longer holds a link is passed over.
    for (const auto& [index, guid] : m_after.linkGuids)
      if (common.isValidIndex(index) && common.record(index).isLink) common.setGuid(index, guid);
    applyStackingOrder(common, m_after.order);
    // Must follow the load, which replaces these settings itself.
    putSettings(*host, m_after.settings);
    return fits && loaded && endsOf(session).records == m_after.ends.records;
  }

  History& m_history;
  std::function<void()> m_closeLastPage;
  Side m_before, m_after;
  QByteArray m_loaded;
  QString m_loadPath;
  bool m_done = true;
};

}  // namespace

// If there is no history, it is already recording, or the project is running, loading or busy,
// m_history stays null and commit() and cancel() do nothing.
MergeRecording::MergeRecording(project::Session& session, const QString& text,
                               std::function<void()> closeLastPage)
    : m_text(text), m_closeLastPage(std::move(closeLastPage)) {
  History* history = History::of(session);
  if (!history || history->recording()) return;
  const project::ProjectState& state = session.state();
  if (state.running || state.loading || state.busy) return;
  m_history = history;
  history->noteEditsSoFar();
  history->setRecording(true);
  history->keepThroughLoads(true);
  m_before = endsOf(session);
  m_settings = settingsOf(session);
  m_order = captureStackingOrder(session.common());
  m_selection = session.common().selection();
}

// Taking the pointer out makes a second call harmless: the destructor calls this again after
// commit().
void MergeRecording::cancel() {
  History* history = std::exchange(m_history, nullptr);
  if (!history) return;
  history->setRecording(false);
  history->keepThroughLoads(false);
}

void MergeRecording::commit(const QByteArray& loaded, const QString& loadPath) {
  // Copied first, because cancel() clears the member.
  History* history = m_history;
  cancel();
  if (!history) return;
  if (loaded.isEmpty()) {
    history->clear();
    return;
  }
  project::Session& session = history->session();
  MergeStep::Side before{
      m_before, std::move(m_settings), std::move(m_order), std::move(m_selection), {}};
  CCommon& common = session.common();
  MergeStep::Side after{
      endsOf(session), settingsOf(session), captureStackingOrder(common), common.selection(), {}};
  // Everything from the old end on came with the merge. m_before was copied into `before`, not
  // moved, so it is still valid here.
  for (int i = m_before.records; i < common.recordCount(); ++i)
    if (common.record(i).isLink) after.linkGuids.emplace_back(i, common.record(i).guid());
  // The stack takes ownership of the step and deletes any undone steps above the current position.
  history->stack().push(new MergeStep(*history, m_text, std::move(m_closeLastPage),
                                      std::move(before), std::move(after), loaded, loadPath));
  history->noteEditsDone();
}

}  // namespace undo
