#pragma once
// The autosave of a project that never had a name: after a crash it is the only copy of the
// work, so the next start without a project file offers it back.

#include <QString>

namespace project {

class ProjectHost;

// The file the autosave writes while the project has no path ("_autosave.sdx" in the
// configuration folder).
QString untitledAutosaveFile(const QString& configFolder);

enum class UntitledRecovery { NothingToOffer, Recovered, Declined, NotLoaded };

// When an untitled project's autosave is there, asks the question of the saved projects' offer.
// Yes loads it as an unsaved project without a name (a save asks for one) and keeps the file
// until the next autosave replaces it; No removes it. Headless runs and standalone starts never
// ask and leave the file alone.
UntitledRecovery OfferUntitledAutosave(ProjectHost& host, const QString& configFolder);

}  // namespace project
