/*
 * Keeps a second copy of the open project under a name derived from its path, and offers that copy
 * when the project is opened. Autosave writes under autosaveFileName, while the opening side looks
 * for the normalised form from autosaveWrittenFile, so both must be given the same folder and
 * project path to meet. OpenProjectOfferingAutosave asks autosaveIsNewer first and falls back to
 * OpenProjectFile unless the user accepts the copy.
 */
#include "project/autosave.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <algorithm>

#include "platform/messagebox.h"
#include "platform/runmode.h"
#include "project/common.h"
#include "project/pagerecord.h"
#include "project/projecthost.h"
#include "project/projectstate.h"
#include "project/projectwriter.h"
#include "project/session.h"
#include "project/xmlfile.h"

namespace project {

QString autosaveFileName(const QString& configFolder, const QString& projectPath) {
  // Files written by the system's other programs name folders with backslashes.
  const qsizetype cut = std::max(projectPath.lastIndexOf(u'/'), projectPath.lastIndexOf(u'\\'));
  // With no separator cut is -1 and the whole path is the name. The folder is joined as it stands,
  // so configFolder must end with a separator.
  return configFolder + projectPath.mid(cut + 1) + QStringLiteral("_autosave");
}

QString autosaveWrittenFile(const QString& configFolder, const QString& projectPath) {
  return normalisedProjectFileName(autosaveFileName(configFolder, projectPath));
}

AutosaveOutcome Autosave(ProjectHost& host, const QString& configFolder) {
  const ProjectState& state = host.session().state();
  if (state.running) return AutosaveOutcome::SkippedRunning;
  if (state.busy) return AutosaveOutcome::SkippedBusy;
  return SaveProject(host, autosaveFileName(configFolder, state.projectPath))
             ? AutosaveOutcome::Saved
             : AutosaveOutcome::Failed;
}

namespace {

// Every save writes a fresh ProjectGUID: two saves of the same project differ only there.
bool sameApartFromProjectGuid(const QString& a, const QString& b) {
  QByteArray first, second;
  QString reason;
  // A file that cannot be read counts as different, so autosaveIsNewer still reports the copy as
  // newer.
  if (!readProjectFile(a, projectFileLimit(), first, reason) ||
      !readProjectFile(b, projectFileLimit(), second, reason))
    return false;
  static const QRegularExpression guid(QStringLiteral("ProjectGUID=\"[^\"]*\""));
  return QString::fromUtf8(first).remove(guid) == QString::fromUtf8(second).remove(guid);
}

}  // namespace

bool autosaveIsNewer(const QString& configFolder, const QString& projectPath) {
  if (projectPath.isEmpty()) return false;
  const QFileInfo project(projectPath);
  const QFileInfo copy(autosaveWrittenFile(configFolder, projectPath));
  // The files are read and compared last, only once the times say the copy is later; equal times
  // do not count.
  return project.isFile() && copy.isFile() && copy.lastModified() > project.lastModified() &&
         !sameApartFromProjectGuid(project.filePath(), copy.filePath());
}

OpenOutcome OpenProjectOfferingAutosave(ProjectHost& host, const QString& configFolder,
                                        const QString& path) {
  ProjectState& state = host.session().state();
  // The tests run left to right, so a headless run or a standalone start reaches neither the file
  // comparison nor the message box.
  if (platform::isHeadless() || state.standaloneMode || !isProjectFileName(path) ||
      !autosaveIsNewer(configFolder, path) ||
      platform::messageBox(
          QStringLiteral(
              "Найдена более новая автоматически сохранённая копия проекта. Открыть её?"),
          QStringLiteral("Внимание"),
          platform::MB_YESNO | platform::MB_ICONQUESTION) != platform::IDYES)
    return OpenProjectFile(host, path);
  if (host.session().pages().size() == 1 && host.session().common().recordCount() == 0)
    host.discardProject();
  OpenOutcome outcome;
  outcome.accepted = true;
  outcome.loaded = LoadProject(host, autosaveWrittenFile(configFolder, path), &outcome.reason);
  // Set after the load, even a failed one, so the state names the project file and not the copy.
  state.projectPath = path;
  if (outcome.loaded) state.modified = true;
  host.feedback().refillProjectPane();
  host.feedback().updateTitle();
  return outcome;
}

}  // namespace project
