/*
 * Turns a merge into an ordinary load: the project path is switched first and put back if the
 * renewal fails, then the renewed copy goes through LoadProject, which appends without clearing.
 * The copy is read back for the caller before it is removed.
 */
#include "project/merge.h"

#include <QFile>

#include "project/common.h"
#include "project/guidrenewal.h"
#include "project/projecthost.h"
#include "project/projectloader.h"
#include "project/projectstate.h"
#include "project/session.h"

namespace project {

bool MergeProjectFile(ProjectHost& host, const QString& chosen, const QString& workingFolder,
                      QByteArray* renewedBytes) {
  ProjectState& state = host.session().state();
  if (state.running || state.busy) return false;
  const QString pathBefore = state.projectPath;
  state.projectPath = chosen;
  const QString temporary = workingFolder + QLatin1String(kMergeFileName);
  if (!RenewProjectGuids(host, chosen, temporary)) {
    // Nothing was merged: a later save must go where it went before, not over the file that
    // could not be read.
    state.projectPath = pathBefore;
    return false;
  }
  if (renewedBytes) {
    QFile renewed(temporary);
    *renewedBytes = renewed.open(QIODevice::ReadOnly) ? renewed.readAll() : QByteArray();
  }
  const int before = host.session().common().recordCount();
  const bool loaded = LoadProject(host, temporary);
  QFile::remove(temporary);
  // The growth of the record table decides this, not the loader's result: a file that brings only
  // empty pages does not set the flag here.
  if (host.session().common().recordCount() > before) state.modified = true;
  host.feedback().refillProjectPane();
  return loaded;
}

}  // namespace project
