/*
 * Offers to reopen the autosave written for a project without a path, and loads it if the user
 * agrees. The outcome tells the caller whether there was nothing to offer, the user declined, or
 * the load succeeded or failed.
 */
#include "project/untitledautosave.h"

#include <QFile>
#include <QFileInfo>

#include "platform/messagebox.h"
#include "platform/runmode.h"
#include "project/autosave.h"
#include "project/common.h"
#include "project/pagerecord.h"
#include "project/projecthost.h"
#include "project/projectloader.h"
#include "project/projectstate.h"
#include "project/session.h"

namespace project {

QString untitledAutosaveFile(const QString& configFolder) {
  return autosaveWrittenFile(configFolder, QString());
}

UntitledRecovery OfferUntitledAutosave(ProjectHost& host, const QString& configFolder) {
  Session& session = host.session();
  ProjectState& state = session.state();
  const QString file = untitledAutosaveFile(configFolder);
  if (platform::isHeadless() || state.standaloneMode || configFolder.isEmpty() ||
      !QFileInfo(file).isFile())
    return UntitledRecovery::NothingToOffer;
  if (platform::messageBox(
          QStringLiteral(
              "Найдена более новая автоматически сохранённая копия проекта. Открыть её?"),
          QStringLiteral("Внимание"),
          platform::MB_YESNO | platform::MB_ICONQUESTION) != platform::IDYES) {
    // Declining deletes the copy, so the same file is not offered again.
    QFile::remove(file);
    return UntitledRecovery::Declined;
  }
  // The empty first page of a fresh start gives way to the recovered pages.
  if (session.pages().size() == 1 && session.common().recordCount() == 0) host.discardProject();
  const bool loaded = LoadProject(host, file);
  // Cleared after the load, whether or not it succeeded, so the project stays untitled and is not
  // tied to the autosave file.
  state.projectPath.clear();
  // The recovered content exists only in the autosave, so it counts as unsaved.
  if (loaded) state.modified = true;
  host.feedback().refillProjectPane();
  host.feedback().updateTitle();
  return loaded ? UntitledRecovery::Recovered : UntitledRecovery::NotLoaded;
}

}  // namespace project
