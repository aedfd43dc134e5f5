// Files another program holds: an fcntl lock through another open of the file.

#include "report/core/filelock.h"

#include <fcntl.h>
#include <unistd.h>

#include <QFile>
#include <QTemporaryDir>

#include "report/reportfixture.h"

namespace {

TEST(FileLock, AFileIsLockedWhileAnotherOpenHoldsALockOnIt) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("отчёт.docx"));
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("x");
  f.close();
  EXPECT_FALSE(report::lockedByAnotherProgram(path));
  EXPECT_FALSE(report::lockedByAnotherProgram(dir.filePath(QStringLiteral("missing"))));

  // Both a reader's and a writer's lock keep the file from being replaced.
  for (short type : {F_RDLCK, F_WRLCK}) {
    const int fd = testsupport::holdLock(path, type);
    ASSERT_GE(fd, 0);
    EXPECT_TRUE(report::lockedByAnotherProgram(path)) << type;
    ::close(fd);  // the lock goes with its open
    EXPECT_FALSE(report::lockedByAnotherProgram(path)) << type;
  }
}

}  // namespace
