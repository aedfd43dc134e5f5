/*
 * Opens the path first and judges the descriptor, so type and size are checked on the very file
 * that is then read, even if the path is replaced meanwhile. From there a non-empty why marks
 * failure: it skips or ends the read, empties the result and, after the single close, becomes the
 * caller's reason.
 */
#include "platform/regularfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <cerrno>
#include <cstring>

namespace platform {

namespace {

QString systemReason(int error) {
  char buffer[256];
  // The GNU strerror_r may return a static text and leave buffer untouched, so only its return
  // value is used.
  return QString::fromLocal8Bit(strerror_r(error, buffer, sizeof buffer));
}

bool fail(QString* reason, const QString& why) {
  if (reason) *reason = why;
  return false;
}

}  // namespace

bool readRegularFile(const QString& path, qint64 limit, QByteArray& bytes, QString* reason) {
  bytes.clear();
  if (path.isEmpty()) return fail(reason, QStringLiteral("файл не указан"));
  const int fd =
      ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return fail(reason, QStringLiteral("файл не открывается: ") + systemReason(errno));
  struct stat info {};
  QString why;
  if (::fstat(fd, &info) != 0)
    why = QStringLiteral("файл не открывается: ") + systemReason(errno);
  else if (!S_ISREG(info.st_mode))
    why = QStringLiteral("это не обычный файл");
  else if (info.st_size > limit)
    why = QStringLiteral("файл больше допустимого размера (%1 байт)").arg(limit);
  if (why.isEmpty()) {
    // What fstat reported is all that is read: a file that grows meanwhile cannot pass the limit.
    bytes.resize(static_cast<qsizetype>(info.st_size));
    qsizetype done = 0;
    while (done < bytes.size()) {
      const ssize_t n = ::read(fd, bytes.data() + done, static_cast<size_t>(bytes.size() - done));
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        why = QStringLiteral("файл не читается: ") + systemReason(errno);
        break;
      }
      if (n == 0) break;  // shrank while being read: what is there
      done += n;
    }
    // A file reported as 100 bytes that ends after 60 succeeds with 60; a read error there leaves
    // none.
    bytes.truncate(why.isEmpty() ? done : 0);
  }
  ::close(fd);
  // On success fail is not called, so the caller's reason keeps its old text.
  return why.isEmpty() || fail(reason, why);
}

bool isRegularFile(const QString& path) {
  struct stat info {};
  return !path.isEmpty() && ::stat(QFile::encodeName(path).constData(), &info) == 0 &&
         S_ISREG(info.st_mode);
}

}  // namespace platform
