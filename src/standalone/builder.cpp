#include "standalone/builder.h"

#include <QFile>

#include "project/xmlfile.h"
#include "standalone/programnames.h"
#include "standalone/resourcetable.h"

namespace standalone {

namespace {

// A read-only file of the target's name is replaced all the same.
void removeOldTarget(const QString& target) {
  QFile old(target);
  if (!old.exists()) return;
  old.setPermissions(old.permissions() | QFile::WriteOwner);
  old.remove();
}

bool copyProgram(const QString& program, const QString& target) {
  if (!QFile::copy(program, target)) return false;
  // The copy runs as a program and gets its table rewritten: executable and writable by its owner.
  return QFile::setPermissions(
      target, QFile::permissions(program) | QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

}  // namespace

QString embedProject(const QString& target, const QString& projectFile, QStringList& messages) {
  QByteArray current;
  switch (loadProjectResource(target, project::kDefaultProjectFileLimit, current)) {
    case LookupStatus::Found:
      break;
    case LookupStatus::CannotOpen:
      return {};
    case LookupStatus::NotFound:
      messages << QStringLiteral("Нет ресурса у файла");
      return {};
    case LookupStatus::CannotLoad:
      messages << QStringLiteral("Не могу загрузить ресурс");
      return {};
    case LookupStatus::CannotLock:
      messages << QStringLiteral("Не могу выделить память под HGLOBAL");
      return {};
  }
  QByteArray bytes;
  QString reason;
  if (!project::readProjectFile(projectFile, project::kDefaultProjectFileLimit, bytes, reason))
    messages << QStringLiteral("Проблемы с чтением файла");
  switch (replaceProjectResource(target, bytes)) {
    case ReplaceStatus::Replaced:
      return target;
    case ReplaceStatus::CannotBegin:
      messages << QStringLiteral("Невозможно начать обновление ресурса");
      break;
    case ReplaceStatus::CannotUpdate:
      messages << QStringLiteral("Невозможно обновить русурс");
      break;
    case ReplaceStatus::CannotCommit:
      messages << QStringLiteral("Ошибка сохранения ресурса");
      break;
  }
  return {};
}

BuildOutcome buildExecutable(const QString& program, const QString& projectPath, int settleMs,
                             const std::function<void(int ms)>& wait) {
  BuildOutcome outcome;
  outcome.target = targetExecutablePath(projectPath);
  removeOldTarget(outcome.target);
  if (!copyProgram(program, outcome.target)) return outcome;
  if (settleMs > 0 && wait) wait(settleMs);
  // Signed images need their certificates removed before a change; ELF files have none.
  if (embedProject(outcome.target, projectPath, outcome.messages).isEmpty()) {
    outcome.result = BuildOutcome::Result::Failed;
    outcome.messages << QStringLiteral("Ошибка создания исполняемого модуля. Попробуйте ещё раз.");
    return outcome;
  }
  outcome.result = BuildOutcome::Result::Built;
  return outcome;
}

}  // namespace standalone
