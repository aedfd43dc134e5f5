/*
 * Checks how a program file with a project in its table starts, and how its name and its target
 * path are derived. Each fixture test writes a small stub, appends a project with
 * `replaceProjectResource`, then lets `detectEmbeddedProject` read the file back and extract the
 * project. TMPDIR points into the test's own folder during that time, so the extracted file can be
 * examined there. The last test needs no files and only compares path strings.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "standalone/embeddedstart.h"
#include "standalone/programnames.h"
#include "standalone/resourcetable.h"

using namespace standalone;

namespace {

// A program file with the given project in its table; extraction goes to a folder of the test.
class EmbeddedStartTest : public ::testing::Test {
 protected:
  QTemporaryDir dir, temp;
  // Read while the fixture is constructed, so before SetUp changes the variable.
  QByteArray savedTmp = qgetenv("TMPDIR");

  void SetUp() override { qputenv("TMPDIR", temp.path().toUtf8()); }
  void TearDown() override { qputenv("TMPDIR", savedTmp); }

  // Truncating drops the table of an earlier call, so each call starts from the bare stub. `name`
  // matters, as the extracted file is named after it.
  QString programWith(const QByteArray& project, const QString& name = QStringLiteral("plant")) {
    const QString path = dir.filePath(name);
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(
        "\x7f"
        "ELF program");
    f.close();
    EXPECT_EQ(replaceProjectResource(path, project), ReplaceStatus::Replaced);
    return path;
  }
  static QByteArray read(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }
};

}  // namespace

TEST_F(EmbeddedStartTest, SixteenBytesMakeAStandaloneProgramFifteenTheEditor) {
  // Storing a short or empty project succeeds; it is the start that does not count it as one.
  EXPECT_FALSE(detectEmbeddedProject(programWith(QByteArray(15, 'x'))).standalone);
  EXPECT_FALSE(detectEmbeddedProject(programWith({})).standalone);
  const QByteArray project(16, 'x');
  const EmbeddedStart start = detectEmbeddedProject(programWith(project));
  EXPECT_TRUE(start.standalone);
  EXPECT_EQ(start.extractedPath, temp.filePath(QStringLiteral("plant.tmp")));
  EXPECT_EQ(read(start.extractedPath), project);
  // Sixteen bytes are no XML: said once, and the window keeps its defaults.
  EXPECT_EQ(start.messages,
            QStringList{QStringLiteral("Ошибка открытия файла проекта. Ошибка открытия XML")});
  EXPECT_FALSE(start.params.asDialog);
  EXPECT_EQ(start.params.cx, project::CompileParams{}.cx);
}

TEST_F(EmbeddedStartTest, TheExtractedProjectIsTheUsersAloneAndReplacesTheLastOne) {
  const QString stale = temp.filePath(QStringLiteral("plant.tmp"));
  QFile::remove(stale);
  // The link's target does not exist, so a write that followed the link would create `victim` and
  // show up below.
  ASSERT_TRUE(QFile::link(dir.filePath(QStringLiteral("victim")), stale));
  const QByteArray project = "<Project><CompileParams AsDialog=\"True\" CX=\"640\"/></Project>";
  const EmbeddedStart start = detectEmbeddedProject(programWith(project));
  EXPECT_TRUE(start.messages.isEmpty()) << start.messages.join(u'\n').toStdString();
  // A planted link is removed, not written through.
  EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("victim"))));
  struct stat st {};
  // lstat looks at the entry itself; stat would follow a link and report on its target.
  ASSERT_EQ(lstat(QFile::encodeName(stale).constData(), &st), 0);
  EXPECT_TRUE(S_ISREG(st.st_mode));
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_EQ(read(stale), project);
  EXPECT_TRUE(start.params.asDialog);
  EXPECT_TRUE(start.params.lockedByAsDialog);
  EXPECT_EQ(start.params.cx, 640);
  // A read-only file of the last start is replaced too.
  ASSERT_TRUE(QFile::setPermissions(stale, QFileDevice::ReadOwner));
  // The program keeps its name, so the second start extracts to the same `plant.tmp`, now without
  // write permission.
  const QByteArray next = "<Project><CompileParams SaveConfigOnClose=\"True\"/></Project>";
  EXPECT_TRUE(detectEmbeddedProject(programWith(next)).params.saveConfigOnClose);
  EXPECT_EQ(read(stale), next);
}

TEST_F(EmbeddedStartTest, RenamingTheProgramRenamesItsExtractedProject) {
  const QByteArray project = "<Project></Project>";
  // The base name is lower case and loses every `.exe`, not just the last: `a.exe.b.exe` gives
  // `a.b`.
  const struct {
    const char* name;
    const char* base;
  } cases[] = {
      {"demo.exe", "demo"}, {"Demo.EXE", "demo"}, {"plant", "plant"}, {"a.exe.b.exe", "a.b"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const EmbeddedStart start = detectEmbeddedProject(programWith(project, c.name));
    EXPECT_EQ(start.baseName, QString::fromUtf8(c.base));
    EXPECT_EQ(start.extractedPath, temp.filePath(QString::fromUtf8(c.base) + ".tmp"));
    EXPECT_EQ(read(start.extractedPath), project);
  }
}

TEST(ProgramNames, TheTargetIsTheProjectsLowerCaseNameWithExe) {
  // An `.sdx` ending is dropped in either case, another ending such as `.xml` stays in the name,
  // and an `.exe` is not doubled.
  const struct {
    const char* project;
    const char* target;
  } cases[] = {
      {"/data/plan.sdx", "/data/plan.exe"},
      {"/data/PLAN.SDX", "/data/plan.exe"},
      {"/Data/Projects/Plan.sdx", "/Data/Projects/plan.exe"},  // the folder keeps its case
      {"/data/plan", "/data/plan.exe"},
      {"/data/plan.xml", "/data/plan.xml.exe"},
      {"/data/plan.exe", "/data/plan.exe"},
      {"plan.sdx", "plan.exe"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(targetExecutablePath(QString::fromUtf8(c.project)), QString::fromUtf8(c.target))
        << c.project;
}
