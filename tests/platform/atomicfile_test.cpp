/*
 * Runs atomic file replacement against a real POSIX file system and checks what is left on disk:
 * contents, permission bits, symbolic links, error reports and stray temporary files. Each test
 * gets its own temporary folder with "links" and "files" below it, so a link and its target lie in
 * different folders and a listing of either shows anything left behind. The last test forks
 * writers and kills them at varying moments, then checks which temporary files the next completed
 * write removes.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cerrno>
#include <cstring>
#include <random>

#include "platform/atomicfile.h"
#include "support/files.h"

using namespace platform;

namespace {

using testsupport::readAll;
using testsupport::writeAll;

// The target text is stored as given: a relative one is read from the link's own folder, and it
// need not exist. An existing `link` makes the call fail.
bool symlinkTo(const QString& target, const QString& link) {
  return ::symlink(QFile::encodeName(target).constData(), QFile::encodeName(link).constData()) == 0;
}

// Uses lstat because stat would follow the link and describe its target. A missing path gives
// false too.
bool isSymlink(const QString& path) {
  struct stat st;
  return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISLNK(st.st_mode);
}

// Everything in a folder, hidden files included: a leftover temporary file shows here.
QStringList entries(const QString& folder) {
  // QDir::System makes dangling links appear as well, and sorting by name lets callers compare
  // with a fixed list.
  return QDir(folder).entryList(
      QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

class AtomicFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("links")));
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("files")));
  }
  QString at(const QString& name) const { return dir.filePath(name); }
  QTemporaryDir dir;
};

}  // namespace

TEST_F(AtomicFileTest, ReplacesTheFileKeepingItsPermissionsAndLeavesNothingBehind) {
  const QString file = at(QStringLiteral("files/p.sdx"));
  ASSERT_TRUE(writeFileAtomically(file, "first"));
  EXPECT_EQ(readAll(file), "first");
  // 0640 differs from the 0644 a new file gets under the common umask 022, and from the 0600 of a
  // private temporary file, so the check below passes only if the mode was carried over.
  ASSERT_EQ(::chmod(QFile::encodeName(file).constData(), 0640), 0);

  ASSERT_TRUE(writeFileAtomically(file, "second, longer"));
  EXPECT_EQ(readAll(file), "second, longer");
  struct stat st;
  ASSERT_EQ(::stat(QFile::encodeName(file).constData(), &st), 0);
  // The mask drops the file type bits that st_mode also holds.
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_EQ(entries(at(QStringLiteral("files"))), QStringList{QStringLiteral("p.sdx")});

  // Empty contents are a valid write: the 14 bytes from before must go, but the file must stay.
  ASSERT_TRUE(writeFileAtomically(file, QByteArray()));
  EXPECT_TRUE(QFile::exists(file));
  EXPECT_EQ(QFileInfo(file).size(), 0);
}

TEST_F(AtomicFileTest, WritingThroughALinkKeepsTheLinkAndReplacesTheFileItNames) {
  // An absolute link, a relative one into another folder, and a chain of two.
  const QString target = at(QStringLiteral("files/real.sdx"));
  ASSERT_TRUE(writeAll(target, "old"));
  ASSERT_TRUE(symlinkTo(target, at(QStringLiteral("links/absolute.sdx"))));
  ASSERT_TRUE(
      symlinkTo(QStringLiteral("../files/real.sdx"), at(QStringLiteral("links/relative.sdx"))));
  // Two steps: chain.sdx names relative.sdx, which names ../files/real.sdx. Following just one
  // step would replace relative.sdx.
  ASSERT_TRUE(symlinkTo(QStringLiteral("relative.sdx"), at(QStringLiteral("links/chain.sdx"))));

  for (const char* link : {"links/absolute.sdx", "links/relative.sdx", "links/chain.sdx"}) {
    SCOPED_TRACE(link);
    const QString path = at(QString::fromLatin1(link));
    // The folder synced after the rename is the one that holds the renamed file.
    EXPECT_EQ(QFileInfo(resolvedWriteTarget(path)).canonicalFilePath(),
              QFileInfo(target).canonicalFilePath());
    // The link's name makes the bytes differ in each pass, so contents left by the previous pass
    // can't satisfy the check.
    const QByteArray bytes = QByteArray("through ") + link;
    ASSERT_TRUE(writeFileAtomically(path, bytes));
    // Renaming onto the link's own path would have put a regular file here.
    EXPECT_TRUE(isSymlink(path));
    EXPECT_EQ(readAll(target), bytes);
  }
  EXPECT_EQ(entries(at(QStringLiteral("files"))), QStringList{QStringLiteral("real.sdx")});
  EXPECT_EQ(entries(at(QStringLiteral("links"))),
            (QStringList{QStringLiteral("absolute.sdx"), QStringLiteral("chain.sdx"),
                         QStringLiteral("relative.sdx")}));
}

TEST_F(AtomicFileTest, ADanglingLinkGetsItsTargetCreated) {
  const QString target = at(QStringLiteral("files/new.sdx"));
  const QString link = at(QStringLiteral("links/new.sdx"));
  ASSERT_TRUE(symlinkTo(target, link));
  ASSERT_TRUE(writeFileAtomically(link, "fresh"));
  EXPECT_TRUE(isSymlink(link));
  EXPECT_EQ(readAll(target), "fresh");
}

TEST_F(AtomicFileTest, AFailureGivesTheSystemsReasonAndLeavesEverythingAsItWas) {
  ASSERT_TRUE(writeAll(at(QStringLiteral("files/keep.sdx")), "kept"));
  // Each of the two links names the other, so following them never reaches a file.
  ASSERT_TRUE(symlinkTo(QStringLiteral("loop-b"), at(QStringLiteral("links/loop-a"))));
  ASSERT_TRUE(symlinkTo(QStringLiteral("loop-a"), at(QStringLiteral("links/loop-b"))));
  ASSERT_TRUE(symlinkTo(at(QStringLiteral("files")), at(QStringLiteral("links/folder"))));
  const struct {
    const char* path;
    int error;
  } cases[] = {
      {"no/such/folder/p.sdx", ENOENT},  // the folder is missing
      {"files", EISDIR},                 // a folder stands where the file should go
      {"links/folder", EISDIR},          // the same, through a link
      {"links/loop-a", ELOOP},           // links that never end
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    FileWriteFailure failure;
    EXPECT_FALSE(writeFileAtomically(at(QString::fromLatin1(c.path)), "new", &failure));
    EXPECT_EQ(failure.error, c.error);
    EXPECT_EQ(failure.reason, QString::fromLocal8Bit(std::strerror(c.error)));
  }
  EXPECT_EQ(readAll(at(QStringLiteral("files/keep.sdx"))), "kept");
  EXPECT_EQ(entries(at(QStringLiteral("files"))), QStringList{QStringLiteral("keep.sdx")});
  EXPECT_TRUE(isSymlink(at(QStringLiteral("links/loop-a"))));
  // An empty result stands for a path that can't be resolved.
  EXPECT_TRUE(resolvedWriteTarget(at(QStringLiteral("links/loop-a"))).isEmpty());
}

TEST_F(AtomicFileTest, AWriterKilledAtAnyPointLeavesTheOldOrTheNewFileAndTheNextWriteTidiesUp) {
  const QString target = at(QStringLiteral("files/victim.sdx"));
  ASSERT_TRUE(writeAll(target, "initial"));
  // Each content is 1,048,581 bytes, with its own fill letter and end mark, so a truncated or
  // mixed file equals neither.
  const QByteArray a = QByteArray(1 << 20, 'a') + "END-A";
  const QByteArray b = QByteArray(1 << 20, 'b') + "END-B";
  // The fixed seed repeats the delays, though where a kill lands still depends on scheduling.
  std::mt19937 random(20261221);
  std::uniform_int_distribution<int> delayUs(0, 30000);
  constexpr int kKills = 200;
  // The counter hides the function of the same name, hence `::kill` below.
  for (int kill = 0; kill < kKills; ++kill) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The child never leaves this branch, so it neither runs the parent's checks nor removes the
    // shared temporary folder.
    if (child == 0) {
      // The child writes the two contents in turn until it is killed.
      for (int i = 0;; ++i) writeFileAtomically(target, i % 2 ? b : a);
    }
    ::usleep(static_cast<useconds_t>(delayUs(random)));
    ::kill(child, SIGKILL);
    // Waiting ensures that the child is gone before the file is read, and leaves no zombie behind.
    int status = 0;
    ::waitpid(child, &status, 0);
    const QByteArray now = readAll(target);
    // "initial" remains valid until some child completes its first replacement.
    ASSERT_TRUE(now == "initial" || now == a || now == b)
        << "kill " << kill << ": " << now.size() << " bytes";
  }

  // A write still under way elsewhere holds its lock and keeps its file; other files stay too.
  const QString live = at(QStringLiteral("files/.victim.sdx.live1.tmp"));
  ASSERT_TRUE(writeAll(live, "partial"));
  const int liveFd = ::open(QFile::encodeName(live).constData(), O_RDONLY);
  ASSERT_GE(liveFd, 0);
  // A flock lock belongs to this open file description, so it also conflicts with a descriptor the
  // writer opens in this same process. A read-only descriptor is enough to take it.
  ASSERT_EQ(::flock(liveFd, LOCK_EX), 0);
  // This file and the next are unlocked, so only their names can spare them: one belongs to
  // another target, the other has a hyphen where "live1" has just letters and a digit.
  ASSERT_TRUE(writeAll(at(QStringLiteral("files/.other.sdx.abc.tmp")), "x"));
  ASSERT_TRUE(writeAll(at(QStringLiteral("files/.victim.sdx.keep-me.tmp")), "x"));

  ASSERT_TRUE(writeFileAtomically(target, "final"));
  EXPECT_EQ(readAll(target), "final");
  // The exact list shows both sides: nothing from the killed writers remains, and the three files
  // set up above do.
  EXPECT_EQ(
      entries(at(QStringLiteral("files"))),
      (QStringList{QStringLiteral(".other.sdx.abc.tmp"), QStringLiteral(".victim.sdx.keep-me.tmp"),
                   QStringLiteral(".victim.sdx.live1.tmp"), QStringLiteral("victim.sdx")}));
  ::close(liveFd);
}
