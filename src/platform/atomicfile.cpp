#include "platform/atomicfile.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QFile>
#include <QRandomGenerator>
#include <cerrno>
#include <climits>
#include <cstring>

namespace platform {
namespace {

// The system follows at most this many links in one path; a longer chain is a loop.
constexpr int kMaxLinks = 40;
// Keeps the temporary name within the system's limit for one name when the target's is long.
constexpr qsizetype kMaxBaseInTempName = 200;

QByteArray folderOf(const QByteArray& path) {
  const qsizetype slash = path.lastIndexOf('/');
  if (slash < 0) return QByteArrayLiteral(".");
  return slash == 0 ? QByteArrayLiteral("/") : path.left(slash);
}

QByteArray fileNameOf(const QByteArray& path) {
  return path.mid(path.lastIndexOf('/') + 1);
}

QString errorText(int error) {
  char buffer[256];
  // The GNU strerror_r: thread-safe, returns the text (not always in buffer).
  return QString::fromLocal8Bit(strerror_r(error, buffer, sizeof buffer));
}

// Follows the links at the end of path in place: 0, or the error that stopped it.
int followLinks(QByteArray& path) {
  for (int i = 0; i <= kMaxLinks; ++i) {
    struct stat st;
    if (::lstat(path.constData(), &st) != 0 || !S_ISLNK(st.st_mode)) return 0;
    QByteArray target(PATH_MAX, '\0');
    const ssize_t n = ::readlink(path.constData(), target.data(), static_cast<size_t>(PATH_MAX));
    if (n < 0) return errno;
    target.truncate(n);
    path = target.startsWith('/') ? target : folderOf(path) + '/' + target;
  }
  return ELOOP;
}

int writeAll(int fd, const QByteArray& bytes) {
  const char* data = bytes.constData();
  qsizetype left = bytes.size();
  while (left > 0) {
    const ssize_t n = ::write(fd, data, static_cast<size_t>(left));
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    data += n;
    left -= n;
  }
  return 0;
}

// The temporary name's stem for a target: "." + file name (cut) + ".".
QByteArray tempStem(const QByteArray& target) {
  return "." + fileNameOf(target).left(kMaxBaseInTempName) + '.';
}

bool isTempNameOf(const QByteArray& name, const QByteArray& stem) {
  if (!name.startsWith(stem) || !name.endsWith(".tmp")) return false;
  const QByteArray random = name.mid(stem.size(), name.size() - stem.size() - 4);
  if (random.isEmpty() || random.size() > 13) return false;
  for (char c : random)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z'))) return false;
  return true;
}

// Creates a new file beside target, with the target's permissions when it exists (otherwise the
// usual ones under the umask). Returns 0 and fills fd and name, or the error.
int createTempBeside(const QByteArray& target, int& fd, QByteArray& name) {
  struct stat st;
  const bool exists = ::stat(target.constData(), &st) == 0;
  // An existing file the user may not write stays as it is, as if written in place.
  if (exists && ::access(target.constData(), W_OK) != 0) return errno;
  const QByteArray stem = folderOf(target) + '/' + tempStem(target);
  for (int attempt = 0; attempt < 100; ++attempt) {
    name = stem + QByteArray::number(QRandomGenerator::global()->generate(), 36) + ".tmp";
    fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, exists ? 0600 : 0666);
    if (fd >= 0) {
      // Locked while it is written: a later write may remove it only once its writer is gone.
      ::flock(fd, LOCK_EX);
      if (exists && ::fchmod(fd, st.st_mode & 07777) != 0) {
        const int error = errno;
        ::close(fd);
        ::unlink(name.constData());
        return error;
      }
      return 0;
    }
    if (errno != EEXIST) return errno;
  }
  return EEXIST;
}

// A process killed while writing leaves its temporary file behind. After a write succeeded, the
// temporary files of the same target whose writers are gone (their lock is free) are removed; a
// write still under way in another process keeps its lock and its file.
void removeAbandonedTemps(const QByteArray& target) {
  const QByteArray folder = folderOf(target);
  const QByteArray stem = tempStem(target);
  DIR* dir = ::opendir(folder.constData());
  if (!dir) return;
  while (const dirent* entry = ::readdir(dir)) {
    const QByteArray name(entry->d_name);
    if (!isTempNameOf(name, stem)) continue;
    const QByteArray path = folder + '/' + name;
    const int fd = ::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) continue;
    struct stat st;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0)
      ::unlink(path.constData());
    ::close(fd);
  }
  ::closedir(dir);
}

// Fills, flushes and closes the temporary file: 0 or the first error.
int fillAndClose(int fd, const QByteArray& temp, const TemporaryFiller& fill) {
  int error = fill(fd, QFile::decodeName(temp));
  if (error == 0 && ::fsync(fd) != 0) error = errno;
  if (::close(fd) != 0 && error == 0 && errno != EINTR) error = errno;
  return error;
}

// The rename itself is durable only once the folder holding the renamed file is on disk. The file
// is already replaced by then, so a folder that cannot be synced does not fail the write.
void syncFolder(const QByteArray& folder) {
  const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

// 0 when the path is a regular file or nothing yet; a link or anything else is refused.
int refuseLinkOrSpecial(const QByteArray& path) {
  struct stat st;
  if (::lstat(path.constData(), &st) != 0) return errno == ENOENT ? 0 : errno;
  if (S_ISLNK(st.st_mode)) return ELOOP;
  if (S_ISDIR(st.st_mode)) return EISDIR;
  return S_ISREG(st.st_mode) ? 0 : EINVAL;
}

int replaceAtomically(const QString& path, const TemporaryFiller& fill, LinkAtTarget links) {
  QByteArray target = QFile::encodeName(path);
  if (target.isEmpty()) return ENOENT;
  if (const int error =
          links == LinkAtTarget::Follow ? followLinks(target) : refuseLinkOrSpecial(target))
    return error;
  int fd = -1;
  QByteArray temp;
  if (const int error = createTempBeside(target, fd, temp)) return error;
  int error = fillAndClose(fd, temp, fill);
  if (error == 0 && ::rename(temp.constData(), target.constData()) != 0) error = errno;
  if (error != 0) {
    ::unlink(temp.constData());
    return error;
  }
  syncFolder(folderOf(target));
  removeAbandonedTemps(target);
  return 0;
}

}  // namespace

bool replaceFileAtomically(const QString& path, const TemporaryFiller& fill,
                           FileWriteFailure* failure, LinkAtTarget links) {
  const int error = replaceAtomically(path, fill, links);
  if (error != 0 && failure) *failure = FileWriteFailure{error, errorText(error)};
  return error == 0;
}

bool writeFileAtomically(const QString& path, const QByteArray& bytes, FileWriteFailure* failure,
                         LinkAtTarget links) {
  return replaceFileAtomically(
      path, [&bytes](int fd, const QString&) { return writeAll(fd, bytes); }, failure, links);
}

QString resolvedWriteTarget(const QString& path) {
  QByteArray target = QFile::encodeName(path);
  return followLinks(target) == 0 ? QFile::decodeName(target) : QString();
}

}  // namespace platform
