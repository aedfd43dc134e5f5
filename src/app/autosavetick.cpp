// The autosave tick of the host.

#include <QApplication>

#include "app/host.h"

namespace app {

project::AutosaveOutcome Host::autosaveNow() {
  // A modal dialog may be in the middle of changing the project (or be the question of a close):
  // the next tick saves instead.
  if (QApplication::activeModalWidget()) return project::AutosaveOutcome::SkippedBusy;
  // The configuration folder may have moved since the start.
  if (m_path.hasWindow()) {
    const QString folder = m_path.getPath(QStringLiteral("DirConfig"));
    if (!folder.isEmpty()) m_configFolder = folder;
  }
  return project::Autosave(*this, m_configFolder);
}

}  // namespace app
