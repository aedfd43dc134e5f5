/*
 * Opens a project for the modes that work from the command line and writes one line to stderr when
 * that fails. Opening goes through the readability test first, then makes the path current and
 * loads it; the conversion saves only after that whole chain has succeeded. Callers see a failure
 * as false or as exit status 1.
 */
#include "app/commandlineproject.h"

#include <QApplication>
#include <QFileInfo>
#include <cstdio>

#include "project/projecthost.h"
#include "project/projectloader.h"
#include "project/projectstate.h"
#include "project/projectwriter.h"
#include "project/session.h"

namespace app {

namespace {

// Builds the whole line as UTF-8 and writes it by length in one call.
void printError(const QString& path, const QString& reason, const char* program = "stendor") {
  const QByteArray line = (QString::fromLatin1(program) + QStringLiteral(": ") + path +
                           QStringLiteral(": ") + reason + u'\n')
                              .toUtf8();
  std::fwrite(line.constData(), 1, static_cast<size_t>(line.size()), stderr);
}

}  // namespace

bool commandLineProjectReadable(const QString& path, const char* program) {
  QString reason;
  if (project::isReadableProjectFile(path, reason)) return true;
  printError(path, reason, program);
  return false;
}

bool commandLineFileReadable(const QString& path) {
  const QFileInfo file(path);
  if (!file.exists())
    printError(path, QStringLiteral("нет такого файла"));
  else if (!file.isFile() || !file.isReadable())
    printError(path, QStringLiteral("файл не читается"));
  else
    return true;
  return false;
}

bool openCommandLineProject(project::ProjectHost& host, const QString& path) {
  // Refused before loading, the file costs one line on stderr instead of the journal's entries.
  if (!commandLineProjectReadable(path)) return false;
  host.session().state().projectPath = path;
  const project::OpenOutcome outcome = project::OpenProjectFile(host, path);
  // Lets the events that loading has queued run before the caller saves or runs the project.
  QApplication::processEvents();
  if (outcome.accepted && outcome.loaded) return true;
  printError(path, outcome.reason);
  return false;
}

int convertProject(project::ProjectHost& host, const QString& in, const QString& out) {
  if (!openCommandLineProject(host, in)) return 1;
  if (project::SaveProject(host, out)) return 0;
  // Names the file by its normalised name, which can differ from the argument as typed.
  printError(project::normalisedProjectFileName(out), QStringLiteral("не сохранён"));
  return 1;
}

}  // namespace app
