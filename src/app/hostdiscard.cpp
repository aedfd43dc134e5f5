// DiscardProject with recent files.

#include "app/host.h"
#include "project/projectstate.h"
#include "project/session.h"

namespace app {

void Host::discardProjectIntoRecentFiles() {
  discardProject();
  const QString& path = session().state().projectPath;
  if (!path.isEmpty()) feedback().noteClosedFile(path);
  // The first two unit slots serve as the filter and the formula server.
  m_units[0].call(1);
  m_units[1].call(1);
}

}  // namespace app
