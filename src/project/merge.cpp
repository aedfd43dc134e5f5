/*
 * Merges by a detour through a temporary file: the chosen project is rewritten with renewed GUIDs,
 * then loaded on top of the current records.
 */
#include "project/merge.h"

#include <QFile>

#include "project/common.h"
#include "project/guidrenewal.h"
#include "project/projecthost.h"
#include "project/projectloader.h"
#include "project/projectstate.h"

namespace project {

bool MergeProjectFile(ProjectHost& host, const QString& chosen, const QString& workingFolder) {
  ProjectState& state = projectState();
  if (state.running || state.busy) return false;
  state.projectPath = chosen;
  const QString temporary = workingFolder + QLatin1String(kMergeFileName);
  if (!RenewProjectGuids(host, chosen, temporary)) return false;
  const int before = CCommon::instance().recordCount();
  const bool loaded = LoadProject(host, temporary);
  QFile::remove(temporary);
  // Growth of the record table decides: 10 records before and 14 after set the flag, an equal
  // count leaves it alone.
  if (CCommon::instance().recordCount() > before) state.modified = true;
  host.feedback().refillProjectPane();
  return loaded;
}

}  // namespace project
