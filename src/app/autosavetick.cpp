// The autosave tick of the host, and the untitled project's autosave at start and exit.

#include <QApplication>
#include <QFile>

#include "app/host.h"
#include "project/projectstate.h"
#include "project/untitledautosave.h"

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
  const bool untitled = project::projectState().projectPath.isEmpty();
  const project::AutosaveOutcome outcome = project::Autosave(*this, m_configFolder);
  if (untitled && outcome == project::AutosaveOutcome::Saved) m_untitledAutosaveOurs = true;
  return outcome;
}

void Host::offerUntitledAutosave() {
  if (project::OfferUntitledAutosave(*this, m_configFolder) == project::UntitledRecovery::Recovered)
    m_untitledAutosaveOurs = true;
}

void Host::removeOwnUntitledAutosave() {
  // Another run's copy (one that started with a file while a crashed copy waited) stays.
  if (m_untitledAutosaveOurs) QFile::remove(project::untitledAutosaveFile(m_configFolder));
  m_untitledAutosaveOurs = false;
}

}  // namespace app
