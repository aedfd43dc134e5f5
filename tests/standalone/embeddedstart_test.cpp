/*
 * Checks how a program finds the project in its own table at start, extracts it and later removes
 * it, and how program and target names are derived. The fixture points TMPDIR at a folder of its
 * own; programWith() writes a stub with a project in its table, detectEmbeddedProject() extracts
 * it there, and removeExtractedProject() takes it away again. The EmbeddedStart returned by the
 * first call is what the second needs to find the folder to remove.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <functional>

#include "standalone/embeddedstart.h"
#include "standalone/programnames.h"
#include "standalone/resourcetable/resourcetable.h"

using namespace standalone;

namespace {

// A program file with the given project in its table; extraction goes to a folder of the test.
class EmbeddedStartTest : public ::testing::Test {
 protected:
  // Two folders, so that the programs written to dir never show up in temp, which some tests
  // expect to be empty at the end.
  QTemporaryDir dir, temp;
  // Read while the fixture is constructed, before SetUp overwrites the variable.
  QByteArray savedTmp = qgetenv("TMPDIR");

  void SetUp() override { qputenv("TMPDIR", temp.path().toUtf8()); }
  void TearDown() override { qputenv("TMPDIR", savedTmp); }

  // Truncates and rewrites the file on each call, so a table from an earlier call under the same
  // name is gone before the new one is added.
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
  // Uses lstat, so a link is described itself and not what it leads to; even a dangling link gives
  // a mode. Zero means that nothing is there. The file type bits are kept, so a link replaced by a
  // file shows as a change.
  static unsigned modeOf(const QString& path) {
    struct stat st {};
    return lstat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode : 0u;
  }
  // The project is extracted as `name` into a folder of its own right below the temporary one,
  // which only the user may enter.
  void expectExtractedAs(const EmbeddedStart& start, const QString& name) {
    const QFileInfo file(start.extractedPath);
    EXPECT_EQ(file.fileName(), name);
    EXPECT_EQ(start.extractedFolder, file.absolutePath());
    EXPECT_EQ(QFileInfo(start.extractedFolder).absolutePath(),
              QFileInfo(temp.path()).absoluteFilePath());
    // Type and permissions are compared in one value: a real directory with no rights for group or
    // others.
    EXPECT_EQ(modeOf(start.extractedFolder), unsigned{S_IFDIR | 0700});
    EXPECT_EQ(modeOf(start.extractedPath), unsigned{S_IFREG | 0600});
  }
};

}  // namespace

TEST_F(EmbeddedStartTest, SixteenBytesMakeAStandaloneProgramFifteenTheEditor) {
  // The table itself is valid here; its 15 bytes are one short of the 16 that make a program
  // standalone.
  EXPECT_FALSE(detectEmbeddedProject(programWith(QByteArray(15, 'x'))).standalone);
  EXPECT_FALSE(detectEmbeddedProject(programWith({})).standalone);
  const QByteArray project(16, 'x');
  const EmbeddedStart start = detectEmbeddedProject(programWith(project));
  EXPECT_TRUE(start.standalone);
  expectExtractedAs(start, QStringLiteral("plant.tmp"));
  EXPECT_EQ(read(start.extractedPath), project);
  // Sixteen bytes are no XML: said once, and the window keeps its defaults.
  EXPECT_EQ(start.messages,
            QStringList{QStringLiteral("Ошибка открытия файла проекта. Ошибка открытия XML")});
  EXPECT_FALSE(start.params.asDialog);
  EXPECT_EQ(start.params.cx, project::CompileParams{}.cx);
}

TEST_F(EmbeddedStartTest, WhatIsPlantedInTheTemporaryFolderIsLeftAsItIs) {
  // Another user's things under the name the project used to be extracted as.
  const QString planted = temp.filePath(QStringLiteral("plant.tmp"));
  const QString victim = dir.filePath(QStringLiteral("victim"));
  const struct {
    const char* what;
    std::function<void()> plant;
  } cases[] = {
      {"a link to the user's file", [&] { QFile::link(victim, planted); }},
      {"a link to nowhere", [&] { QFile::link(dir.filePath(QStringLiteral("none")), planted); }},
      {"a folder", [&] { QDir().mkdir(planted); }},
      {"a read-only file",
       [&] {
         QFile f(planted);
         f.open(QIODevice::WriteOnly);
         f.write("old");
         f.close();
         f.setPermissions(QFileDevice::ReadOwner);
       }},
  };
  const QByteArray project = "<Project><CompileParams AsDialog=\"True\" CX=\"640\"/></Project>";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    QFile v(victim);
    ASSERT_TRUE(v.open(QIODevice::WriteOnly | QIODevice::Truncate));
    v.write("the user's own");
    v.close();
    // Differs from the 0600 an extracted file gets, so a mode set through the planted link would
    // show.
    ASSERT_EQ(chmod(QFile::encodeName(victim).constData(), 0640), 0);
    c.plant();
    const unsigned plantedMode = modeOf(planted);
    // Makes sure the planting worked; otherwise the later comparisons would hold with nothing
    // there.
    ASSERT_NE(plantedMode, 0u);

    // The default name plant gives the extracted file the name plant.tmp, the very name that is
    // already taken in the temporary folder.
    const EmbeddedStart start = detectEmbeddedProject(programWith(project));
    EXPECT_TRUE(start.messages.isEmpty()) << start.messages.join(u'\n').toStdString();
    expectExtractedAs(start, QStringLiteral("plant.tmp"));
    EXPECT_EQ(read(start.extractedPath), project);
    EXPECT_TRUE(start.params.asDialog);
    EXPECT_TRUE(start.params.lockedByAsDialog);
    EXPECT_EQ(start.params.cx, 640);
    // Neither the planted thing nor what it leads to changed.
    EXPECT_EQ(modeOf(planted), plantedMode);
    EXPECT_EQ(modeOf(victim), unsigned{S_IFREG | 0640});
    EXPECT_EQ(read(victim), "the user's own");

    removeExtractedProject(start);
    EXPECT_FALSE(QFileInfo::exists(start.extractedFolder));
    EXPECT_EQ(modeOf(planted), plantedMode);
    // Through a link this changes the victim instead, which is why each round sets the victim back
    // to 0640.
    QFile::setPermissions(planted, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // isDir() follows links, so links are ruled out first and unlinked like files. The name has to
    // be free again for the next case to plant its own thing there.
    QFileInfo(planted).isDir() && !QFileInfo(planted).isSymLink() ? QDir().rmdir(planted)
                                                                  : QFile::remove(planted);
  }
}

TEST_F(EmbeddedStartTest, EachStartHasAFolderOfItsOwnAndTakesOnlyThatAway) {
  const QByteArray project = "<Project></Project>";
  const EmbeddedStart first = detectEmbeddedProject(programWith(project));
  const EmbeddedStart second = detectEmbeddedProject(programWith(project));
  ASSERT_FALSE(first.extractedFolder.isEmpty());
  EXPECT_NE(first.extractedFolder, second.extractedFolder);
  // The later one is removed first, to show that the earlier project stays readable although both
  // came from the same program path.
  removeExtractedProject(second);
  EXPECT_FALSE(QFileInfo::exists(second.extractedFolder));
  EXPECT_EQ(read(first.extractedPath), project);
  removeExtractedProject(first);
  EXPECT_TRUE(QDir(temp.path()).isEmpty());
  removeExtractedProject(EmbeddedStart{});  // an editor's start extracted nothing
}

TEST_F(EmbeddedStartTest, AFailedExtractionSaysWhereAndWhy) {
  // A program name as long as a name may be leaves no room for the folder's: it cannot be made,
  // whoever the user (the superuser would write into a read-only folder).
  const QString name(250, u'p');
  // The 250 bytes still fit the usual limit of 255 for a file name, so the program can be written;
  // what the folder's name adds to them does not fit.
  const EmbeddedStart start = detectEmbeddedProject(programWith("<Project></Project>", name));
  // A failed extraction still counts as standalone, so it can be told from an editor's start; the
  // empty paths and the message carry the failure.
  EXPECT_TRUE(start.standalone);
  EXPECT_TRUE(start.extractedPath.isEmpty());
  EXPECT_TRUE(start.extractedFolder.isEmpty());
  ASSERT_FALSE(start.messages.isEmpty());
  EXPECT_TRUE(
      start.messages[0].startsWith(QStringLiteral("Невозможно создать файл: ") + temp.path()))
      << start.messages[0].toStdString();
  EXPECT_TRUE(start.messages[0].endsWith(u')')) << "and why";
  EXPECT_TRUE(QDir(temp.path()).isEmpty());
}

TEST_F(EmbeddedStartTest, RenamingTheProgramRenamesItsExtractedProject) {
  const QByteArray project = "<Project></Project>";
  // The base name is in lower case and loses .exe wherever it occurs, not just at the end:
  // a.exe.b.exe becomes a.b, while plant stays as it is.
  const struct {
    const char* name;
    const char* base;
  } cases[] = {
      {"demo.exe", "demo"}, {"Demo.EXE", "demo"}, {"plant", "plant"}, {"a.exe.b.exe", "a.b"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const EmbeddedStart start = detectEmbeddedProject(programWith(project, c.name));
    EXPECT_EQ(start.baseName, QString::fromUtf8(c.base));
    expectExtractedAs(start, QString::fromUtf8(c.base) + ".tmp");
    EXPECT_EQ(read(start.extractedPath), project);
  }
}

TEST(ProgramNames, TheTargetIsTheProjectsLowerCaseNameWithExe) {
  // Of the endings listed, .sdx is replaced and .exe is kept once, but .xml counts as part of the
  // name: plan.xml gives plan.xml.exe. A relative path stays relative.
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
