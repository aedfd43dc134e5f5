#include "report/core/filelock.h"

#include <fcntl.h>
#include <unistd.h>

#include <QFile>

namespace report {

bool lockedByAnotherProgram(const QString& path) {
  if (path.isEmpty()) return false;
  const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return false;
  // The question "could the whole file be write-locked?" is answered with the lock that is in
  // the way. Open-file-description locks see the locks of other opens, this process's included;
  // kernels without them answer for other processes only.
  struct flock query {};
  query.l_type = F_WRLCK;
  query.l_whence = SEEK_SET;
  bool locked = false;
  if (::fcntl(fd, F_OFD_GETLK, &query) == 0) {
    locked = query.l_type != F_UNLCK;
  } else {
    query = {};
    query.l_type = F_WRLCK;
    query.l_whence = SEEK_SET;
    locked = ::fcntl(fd, F_GETLK, &query) == 0 && query.l_type != F_UNLCK;
  }
  ::close(fd);
  return locked;
}

}  // namespace report
