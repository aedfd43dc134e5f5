/*
 * Checks which paths readProjectFile accepts under a byte limit and how the profile sets that
 * limit. Each case creates its path just before the read, and the result, the bytes and the reason
 * are then checked together.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <functional>

#include "platform/profile.h"
#include "project/xmlfile.h"

using namespace project;

namespace {

// An empty path reports that the file could not be written in full, which the caller treats as a
// failed setup.
QString written(const QTemporaryDir& dir, const char* name, const QByteArray& bytes) {
  const QString path = dir.filePath(QString::fromLatin1(name));
  QFile f(path);
  return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size() ? path : QString();
}

}  // namespace

TEST(ProjectFile, OnlyRegularFilesWithinTheLimitAreRead) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  struct Case {
    const char* name;
    std::function<QString()> path;
    // The limit is inclusive: the sample content is 10 bytes, so 10 admits it and 9 does not.
    std::int64_t limit;
    bool read;
  };
  const Case cases[] = {
      {"regular", [&] { return written(dir, "a.sdx", "<Project/>"); }, 1024, true},
      {"exactly at the limit", [&] { return written(dir, "b.sdx", "<Project/>"); }, 10, true},
      {"over the limit", [&] { return written(dir, "c.sdx", "<Project/>"); }, 9, false},
      {"missing", [&] { return dir.filePath(QStringLiteral("none.sdx")); }, 1024, false},
      {"directory", [&] { return dir.path(); }, 1024, false},
      {"character device", [] { return QStringLiteral("/dev/zero"); }, 1024, false},
      {"FIFO without a writer",
       [&] {
         const QString p = dir.filePath(QStringLiteral("fifo.sdx"));
         // Opening a FIFO for reading normally blocks until a writer comes, and none does here.
         return mkfifo(QFile::encodeName(p).constData(), 0600) == 0 ? p : QString();
       },
       1024, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QString path = c.path();
    ASSERT_FALSE(path.isEmpty());
    // The old content shows that a refused read empties the output instead of leaving it as it
    // was.
    QByteArray bytes = "stale";
    QString reason;
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(readProjectFile(path, c.limit, bytes, reason), c.read);
    EXPECT_LT(clock.elapsed(), 5000);
    EXPECT_EQ(bytes, c.read ? QByteArray("<Project/>") : QByteArray());
    EXPECT_EQ(reason.isEmpty(), c.read) << reason.toStdString();
  }
}

TEST(ProjectFile, TheLimitComesFromTheProfileAndDefaultsToOneGibibyte) {
  const QString settings = QString::fromLatin1(platform::profile::kSettingsSection);
  const QString entry = QStringLiteral("MaxProjectFileMiB");
  // An entry of 0 selects the default of 2^30 bytes, while 3 gives 3 * 1048576 = 3145728.
  ASSERT_TRUE(platform::profile::writeInt(settings, entry, 0));
  EXPECT_EQ(projectFileLimit(), std::int64_t{1} << 30);
  ASSERT_TRUE(platform::profile::writeInt(settings, entry, 3));
  EXPECT_EQ(projectFileLimit(), std::int64_t{3} << 20);
  // Puts the default back for later tests; the EXPECT checks above let the test get here after a
  // mismatch.
  ASSERT_TRUE(platform::profile::writeInt(settings, entry, 0));
}
