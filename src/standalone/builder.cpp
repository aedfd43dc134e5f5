#include "standalone/builder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QFile>
#include <cerrno>
#include <vector>

#include "platform/atomicfile.h"
#include "project/xmlfile.h"
#include "standalone/programnames.h"
#include "standalone/resourcetable/resourcetable.h"

namespace standalone {

namespace {

// A read-only file of the target's name is replaced all the same.
void makeOldTargetWritable(const QString& target) {
  QFile old(target);
  if (old.exists()) old.setPermissions(old.permissions() | QFile::WriteOwner);
}

// Copies the program into the open file: 0 or the error. The copy runs as a program and gets its
// table rewritten: executable and writable by its owner.
int copyProgram(const QString& program, int fd) {
  const int source = ::open(QFile::encodeName(program).constData(), O_RDONLY | O_CLOEXEC);
  if (source < 0) return errno;
  struct stat st {};
  int error = ::fstat(source, &st) == 0 ? 0 : errno;
  std::vector<char> buffer(std::size_t{1} << 20);
  while (error == 0) {
    const ssize_t n = ::read(source, buffer.data(), buffer.size());
    if (n == 0) break;
    if (n < 0) {
      if (errno != EINTR) error = errno;
      continue;
    }
    for (ssize_t done = 0; done < n && error == 0;) {
      const ssize_t written = ::write(fd, buffer.data() + done, static_cast<std::size_t>(n - done));
      if (written < 0 && errno != EINTR) error = errno;
      if (written > 0) done += written;
    }
  }
  ::close(source);
  if (error == 0 && ::fchmod(fd, (st.st_mode & 07777) | S_IRUSR | S_IWUSR | S_IXUSR) != 0)
    error = errno;
  return error;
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
  makeOldTargetWritable(outcome.target);
  // The copy is made and changed beside the target and replaces it only when complete: a build
  // killed at any point leaves the previous program or the new one, never half of one.
  bool embedded = false;
  const bool copied =
      platform::replaceFileAtomically(outcome.target, [&](int fd, const QString& copy) {
        if (const int error = copyProgram(program, fd)) return error;
        if (settleMs > 0 && wait) wait(settleMs);
        // Signed images need their certificates removed before a change; ELF files have none.
        embedded = !embedProject(copy, projectPath, outcome.messages).isEmpty();
        return 0;  // a copy without the project still replaces the target, as a failed build says
      });
  if (!copied) return outcome;
  if (!embedded) {
    outcome.result = BuildOutcome::Result::Failed;
    outcome.messages << QStringLiteral("Ошибка создания исполняемого модуля. Попробуйте ещё раз.");
    return outcome;
  }
  outcome.result = BuildOutcome::Result::Built;
  return outcome;
}

}  // namespace standalone
