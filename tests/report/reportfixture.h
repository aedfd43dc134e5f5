#pragma once
// A scratch folder that is the process's current directory for the test: the report resolves
// templates and names against it.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace testsupport {

// An fcntl lock of `type` on the whole file, held through an open of its own as another program
// would hold it, until the returned descriptor is closed; -1 when it cannot be taken.
inline int holdLock(const QString& path, short type) {
  const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CLOEXEC);
  struct flock lock {};
  lock.l_type = type;
  lock.l_whence = SEEK_SET;
  if (fd >= 0 && ::fcntl(fd, F_OFD_SETLK, &lock) == 0) return fd;
  if (fd >= 0) ::close(fd);
  return -1;
}

class ReportFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(folder.isValid());
    previous = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(folder.path()));
    cwd = QDir::currentPath();
  }
  void TearDown() override { QDir::setCurrent(previous); }

  QString path(const QString& name) const { return cwd + u'/' + name; }
  void write(const QString& name, const QByteArray& bytes) const {
    QFile f(path(name));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
  }
  QByteArray read(const QString& name) const {
    QFile f(path(name));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
  }

  QTemporaryDir folder;
  QString previous, cwd;
};

}  // namespace testsupport
