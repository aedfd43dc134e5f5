/*
 * Reads a project file through a POSIX descriptor. The type and size checks use fstat on the open
 * descriptor, not the path, so they describe the very file that is then read, even if the path is
 * replaced meanwhile.
 */
#include "project/xmlfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstring>

#include "platform/profile.h"

namespace project {

namespace {

QString systemReason(int error) {
  return QString::fromLocal8Bit(std::strerror(error));
}

// Closes the descriptor on every way out.
struct FileDescriptor {
  int fd;
  ~FileDescriptor() {
    if (fd >= 0) ::close(fd);
  }
};

}  // namespace

std::int64_t projectFileLimit() {
  const int mib =
      platform::profile::getInt(QString::fromLatin1(platform::profile::kSettingsSection),
                                QStringLiteral("MaxProjectFileMiB"), 0);
  // Zero and negative settings select the default. The value is widened before the shift, so 4096
  // MiB gives 4294967296 bytes instead of overflowing an int.
  return mib > 0 ? std::int64_t{mib} << 20 : kDefaultProjectFileLimit;
}

bool readProjectFile(const QString& path, std::int64_t limit, QByteArray& bytes, QString& reason) {
  bytes.clear();
  const QByteArray name = path.toLocal8Bit();
  // Non-blocking, so that opening a FIFO returns at once instead of waiting for a writer.
  FileDescriptor file{::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY)};
  if (file.fd < 0) {
    reason = QStringLiteral("файл не открывается: ") + systemReason(errno);
    return false;
  }
  struct stat info {};
  if (::fstat(file.fd, &info) != 0) {
    reason = QStringLiteral("файл не открывается: ") + systemReason(errno);
    return false;
  }
  // This has to precede the size check and the reading, since st_size says nothing useful about a
  // FIFO or a device.
  if (!S_ISREG(info.st_mode)) {
    reason = QStringLiteral("это не обычный файл");
    return false;
  }
  if (info.st_size > limit) {
    reason = QStringLiteral("файл больше допустимого размера (") + QString::number(limit) +
             QStringLiteral(" байт)");
    return false;
  }
  // The buffer is sized once from fstat, so bytes added to the file afterwards are not read and
  // the limit holds.
  bytes.resize(static_cast<qsizetype>(info.st_size));
  qsizetype done = 0;
  // One read may return fewer bytes than asked for, so the loop continues from `done` until the
  // buffer is full or the file ends.
  while (done < bytes.size()) {
    const ssize_t n =
        ::read(file.fd, bytes.data() + done, static_cast<size_t>(bytes.size() - done));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      reason = QStringLiteral("файл не читается: ") + systemReason(errno);
      bytes.clear();
      return false;
    }
    if (n == 0) break;  // shrank while being read: parse what is there
    done += n;
  }
  // Drops the unfilled tail when the file ended early; otherwise it changes nothing.
  bytes.truncate(done);
  return true;
}

}  // namespace project
