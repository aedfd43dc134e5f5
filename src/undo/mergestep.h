#pragma once
// A merge as one step of the undo history. Loading another project's file appends its pages,
// records and kept links after everything the project had, and replaces some of the project's
// settings (the window size of a built program, the path a save goes to). Undoing takes what was
// appended off the end again and puts the settings back; redoing loads the same renewed file
// again, which makes the same records with the same GUIDs in the same places as the merge did.

#include <QByteArray>
#include <QString>
#include <functional>
#include <vector>

#include "project/projectstate.h"
#include "undo/recordstate.h"

namespace project {
class Session;
}

namespace undo {

class History;

// What a load of a project file replaces besides appending to the tables.
struct ProjectSettings {
  QString projectPath;
  QString loadedFilePath;
  QString projectFolder;
  QString projectXmlVersion;
  bool checkConfiguration = false;
  project::CompileParams compileParams;
};

// How far the tables reached.
struct TableEnds {
  int records = 0;
  size_t pages = 0;
};

// One merge, recorded from construction (before it) to commit() (after a successful load).
// Meanwhile the load keeps the history instead of clearing it, and other edits record nothing.
class MergeRecording {
 public:
  // `closeLastPage` closes the project's last page without the question (its records left it
  // before).
  MergeRecording(project::Session& session, const QString& text,
                 std::function<void()> closeLastPage);
  ~MergeRecording() { cancel(); }
  MergeRecording(const MergeRecording&) = delete;
  MergeRecording& operator=(const MergeRecording&) = delete;

  // The merge loaded `loaded` through the file `loadPath` (deleted since), as one step. Without
  // the bytes the merge cannot be made again: the history is cleared, as for any other load.
  void commit(const QByteArray& loaded, const QString& loadPath);
  // The merge added nothing (its file could not be read).
  void cancel();

 private:
  History* m_history = nullptr;
  QString m_text;
  std::function<void()> m_closeLastPage;
  TableEnds m_before;
  ProjectSettings m_settings;
  std::vector<SortIndexState> m_order;
  std::vector<int> m_selection;
};

}  // namespace undo
