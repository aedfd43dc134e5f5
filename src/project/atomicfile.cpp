#include "project/atomicfile.h"

#include <fcntl.h>
#include <unistd.h>
#include <QFileInfo>
#include <QSaveFile>

namespace project {

bool writeFileAtomically(const QString& path, const QByteArray& bytes) {
  QSaveFile file(path);
  // Never write in place when the temporary file cannot be made: that is what tears files.
  file.setDirectWriteFallback(false);
  if (!file.open(QIODevice::WriteOnly)) return false;
  if (file.write(bytes) != bytes.size()) {
    file.cancelWriting();
    return false;
  }
  if (!file.flush() || fsync(file.handle()) != 0) {
    file.cancelWriting();
    return false;
  }
  if (!file.commit()) return false;
  // The rename itself is durable only once the folder is on disk.
  const QByteArray folder = QFileInfo(path).absolutePath().toLocal8Bit();
  const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY);
  if (fd >= 0) {
    ::fsync(fd);
    ::close(fd);
  }
  return true;
}

}  // namespace project
