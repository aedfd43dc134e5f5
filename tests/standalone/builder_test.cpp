/*
 * Builds a standalone program from a stub and a project in a temporary folder, then reads the
 * result back. The fixture first gives the stub an empty table, since a source without one makes
 * the build fail; build() then runs buildExecutable, and embedded() loads the project out of the
 * file produced. The tests cover a build and rebuild, failures with their messages, and builds
 * killed part way, after which the target must still be whole.
 */
#include <gtest/gtest.h>
#include <unistd.h>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdio>

#include "standalone/builder.h"
#include "standalone/resourcetable/resourcetable.h"
#include "support/killedwriter.h"

using namespace standalone;
using Result = BuildOutcome::Result;

namespace {

class BuilderTest : public ::testing::Test {
 protected:
  QTemporaryDir dir;
  QString program = dir.filePath(QStringLiteral("stendor"));
  QString project = dir.filePath(QStringLiteral("Plan.SDX"));
  const QByteArray projectBytes = "<Project><Page/></Project>";

  // Also called by hand before each failure case, so it has to bring back a missing or overwritten
  // program.
  void SetUp() override {
    // The literal is split because E would otherwise be read as one more hex digit of \x7f; the
    // length 4 leaves out the terminating zero.
    ASSERT_TRUE(write(program, QByteArray("\x7f"
                                          "ELF",
                                          4) +
                                   QByteArray(3000, 'p')));
    ASSERT_TRUE(QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner |
                                                   QFile::ExeOwner | QFile::ReadOther |
                                                   QFile::ExeOther));
    ASSERT_EQ(replaceProjectResource(program, {}), ReplaceStatus::Replaced);
    ASSERT_TRUE(write(project, projectBytes));
  }
  static bool write(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
  }
  // The wait is a callback that adds up milliseconds, so nothing sleeps here. A build that made no
  // copy must not have waited at all; a Built or Failed one must have waited 25 in sum.
  BuildOutcome build() {
    int waited = 0;
    BuildOutcome outcome =
        buildExecutable(program, project, 25, [&waited](int ms) { waited += ms; });
    EXPECT_EQ(waited, outcome.result == Result::NotCopied ? 0 : 25);
    return outcome;
  }
  // The load status is dropped, so an empty result can mean an empty table or a failed load. The
  // limit is 1 << 20, or 1048576 bytes.
  static QByteArray embedded(const QString& path) {
    QByteArray bytes;
    loadProjectResource(path, 1 << 20, bytes);
    return bytes;
  }
};

}  // namespace

TEST_F(BuilderTest, TheCopyIsAnExecutableCarryingTheProjectAndRebuildingDoesNotGrowIt) {
  const BuildOutcome first = build();
  ASSERT_EQ(first.result, Result::Built) << first.messages.join(u'\n').toStdString();
  EXPECT_EQ(first.target, dir.filePath(QStringLiteral("plan.exe")));
  EXPECT_TRUE(first.messages.isEmpty());
  const QFileInfo built(first.target);
  EXPECT_TRUE(built.isExecutable());
  EXPECT_TRUE(built.permission(QFile::ExeOther));
  EXPECT_EQ(embedded(first.target), projectBytes);
  // The old program is read-only: it is replaced all the same, by one of the same size.
  ASSERT_TRUE(QFile::setPermissions(first.target, QFile::ReadOwner | QFile::ExeOwner));
  // Taken before the second build, and compared through a new QFileInfo because one object caches
  // what it has read.
  const qint64 size = built.size();
  ASSERT_EQ(build().result, Result::Built);
  EXPECT_EQ(QFileInfo(first.target).size(), size);
  EXPECT_EQ(embedded(first.target), projectBytes);
  EXPECT_EQ(embedded(program), QByteArray());  // the source keeps its empty table
}

TEST_F(BuilderTest, EveryFailureSaysWhatTheBuildSays) {
  const struct {
    const char* what;
    std::function<void()> arrange;
    Result result;
    QStringList messages;
  } cases[] = {
      {"a program without a table",
       [&] {
         write(program,
               "\x7f"
               "ELF, no table");
       },
       Result::Failed,
       {"Нет ресурса у файла", "Ошибка создания исполняемого модуля. Попробуйте ещё раз."}},
      {"a missing program", [&] { QFile::remove(program); }, Result::NotCopied, {}},
      {"an unwritable folder",
       [&] { QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::ExeOwner); },
       Result::NotCopied,
       {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Root writes into any folder.
    if (QString::fromUtf8(c.what).contains("unwritable") && geteuid() == 0) continue;
    SetUp();
    c.arrange();
    const BuildOutcome outcome = build();
    // Write permission has to come back before the temporary folder can be emptied and removed.
    QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    EXPECT_EQ(outcome.result, c.result);
    EXPECT_EQ(outcome.messages, c.messages);
  }
}

TEST_F(BuilderTest, ABuildKilledAnywhereLeavesThePreviousProgramOrTheNewOne) {
  // A program large enough that a kill lands inside the copy as often as inside the embedding.
  QByteArray image = QByteArray(
                         "\x7f"
                         "ELF",
                         4) +
                     QByteArray(8 << 20, 'p');
  ASSERT_TRUE(write(program, image));
  ASSERT_EQ(replaceProjectResource(program, {}), ReplaceStatus::Replaced);
  {
    QFile f(program);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    image = f.readAll();  // with its empty table
  }
  const QByteArray oldProject = projectBytes;
  ASSERT_EQ(build().result, Result::Built);
  const QString target = dir.filePath(QStringLiteral("plan.exe"));
  const QByteArray newProject = "<Project><Page name=\"new\"/></Project>";
  ASSERT_TRUE(write(project, newProject));
  // Listed with program, project and target in place, so a file left by a killed build shows as a
  // difference at the end.
  const QStringList before = testsupport::folderEntries(dir.path());

  // A missing target counts as torn too. The 8388612 bytes before the trailer (4 + 8388608) must
  // match the source, and the project must be the old or the new one; an empty result from
  // embedded() is neither.
  const auto whole = [&] {
    QFile f(target);
    if (!f.open(QIODevice::ReadOnly) ||
        !f.read(image.size() - kTrailerSize).startsWith(image.left(image.size() - kTrailerSize)))
      return false;
    const QByteArray carried = embedded(target);
    return carried == oldProject || carried == newProject;
  };
  // No pause is asked for, so the kills fall into the work itself and not into an idle wait.
  const testsupport::KilledWriterRun run = testsupport::killWriterAtRandomPoints(
      [&] { return buildExecutable(program, project, 0, {}).result == Result::Built; }, whole,
      testsupport::killCount(20), 20261221);
  EXPECT_EQ(run.torn, 0) << "of " << run.kills;
  // Without this, a run that killed nothing would pass the check above.
  EXPECT_EQ(run.kills, testsupport::killCount(20));
  // The next build removes what the killed ones left.
  ASSERT_EQ(build().result, Result::Built);
  EXPECT_EQ(embedded(target), newProject);
  EXPECT_EQ(testsupport::folderEntries(dir.path()), before);
  std::printf("[ figures  ] %d kills, one build %lld us\n", run.kills,
              static_cast<long long>(run.writeUs));
}
