// Built programs as a user starts them: processes of their own, headless.

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include "platform/stendorhome.h"
#include "support/programrun.h"

using testsupport::ProgramRun;

namespace {

// One build of the demo for the whole suite (each build waits its 3 s).
class StandaloneProgramTest : public ::testing::Test {
 protected:
  static inline QTemporaryDir* dir = nullptr;
  static inline QString program;

  static void SetUpTestSuite() {
    dir = new QTemporaryDir;
    qputenv("TMPDIR", dir->filePath(QStringLiteral("tmp")).toUtf8());
    QDir().mkpath(dir->filePath(QStringLiteral("tmp")));
    ASSERT_EQ(run(QStringLiteral(STENDOR_EXECUTABLE), {"--setup"}).exitCode, 0);
    const QString project = dir->filePath(QStringLiteral("Demo.sdx"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(STENDOR_SOURCE_DIR "/examples/demo.sdx"), project));
    const ProgramRun built =
        run(QStringLiteral(STENDOR_EXECUTABLE), {"--headless", "--build", project});
    ASSERT_EQ(built.exitCode, 0) << built.err.toStdString();
    program = dir->filePath(QStringLiteral("demo.exe"));
    EXPECT_EQ(built.out, (program + u'\n').toUtf8());
  }
  static void TearDownTestSuite() {
    delete dir;
    dir = nullptr;
  }
  static ProgramRun run(const QString& executable, const QStringList& arguments) {
    return testsupport::runProgram(executable, arguments, 60000);
  }
  static QString copyOfProgram(const QString& name) {
    const QString path = dir->filePath(name);
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile::remove(path);
    EXPECT_TRUE(QFile::copy(program, path));
    return path;
  }
  // The live components and the links of a run's dump, by kind.
  static QStringList records(const QByteArray& dump) {
    QStringList out;
    for (const QJsonValue& v : QJsonDocument::fromJson(dump).object()["records"].toArray()) {
      const QJsonObject r = v.toObject();
      if (r["live"].toBool() || r["kind"].toString() == u"link")
        out << r["kind"].toString() + u' ' + r["caption"].toString();
    }
    return out;
  }
};

}  // namespace

TEST_F(StandaloneProgramTest, ABuiltProgramRunsTheOperatorSideOfItsProject) {
  const ProgramRun built = run(program, {"--headless", "--for", "1000", "--dump"});
  ASSERT_EQ(built.exitCode, 0) << built.err.toStdString();
  const QString extracted = dir->filePath(QStringLiteral("tmp/demo.tmp"));
  EXPECT_EQ(QJsonDocument::fromJson(built.out).object()["path"].toString(), extracted);
  // Only the operator twins are made, and the links join them.
  EXPECT_EQ(records(built.out),
            (QStringList{"operator Задатчик_1", "operator Индикатор_1", "operator Кнопка_1",
                         "operator Индикатор_2", "operator Текст_1", "operator Индикатор_3",
                         "link ", "link ", "link "}))
      << built.out.toStdString();
  EXPECT_EQ(QFileInfo(extracted).permissions() & 0x7077, QFile::ReadOwner | QFile::WriteOwner);
}

TEST_F(StandaloneProgramTest, ARenamedProgramExtractsUnderItsNewNameAndWorksElsewhere) {
  const QString moved = copyOfProgram(QStringLiteral("elsewhere/Plant.exe"));
  const ProgramRun r = run(moved, {"--headless", "--for", "200", "--dump"});
  ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
  EXPECT_EQ(records(r.out).size(), 9) << r.out.toStdString();
  EXPECT_TRUE(QFile::exists(dir->filePath(QStringLiteral("tmp/plant.tmp"))));
}

TEST_F(StandaloneProgramTest, ASecondCopyIsRefusedUnlessNamedAsTheMainProgram) {
  const struct {
    QString name;
    bool secondRuns;
  } cases[] = {{QStringLiteral("demo.exe"), false}, {QStringLiteral("main/stendor"), true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name.toStdString());
    const QString path = c.name == u"demo.exe" ? program : copyOfProgram(c.name);
    QProcess first;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("STENDOR_HOME"), platform::stendorHome());
    first.setProcessEnvironment(env);
    first.start(path, {"--headless", "--for", "8000"});
    ASSERT_TRUE(first.waitForStarted());
    // The first copy holds its lock once its project is extracted and running.
    QThread::msleep(2500);
    const ProgramRun second = run(path, {"--headless", "--for", "100", "--dump"});
    first.kill();
    first.waitForFinished();
    EXPECT_EQ(second.exitCode, 0) << second.err.toStdString();
    EXPECT_EQ(!second.out.isEmpty(), c.secondRuns) << second.out.toStdString();
  }
}

TEST_F(StandaloneProgramTest, ACheckRunRunsTheEmbeddedProjectOnceWhateverTheSavedConfiguration) {
  // A program that keeps its state, and a saved state of the same project under another caption.
  QFile demo(QStringLiteral(STENDOR_SOURCE_DIR "/examples/demo.sdx"));
  ASSERT_TRUE(demo.open(QIODevice::ReadOnly));
  const QByteArray embedded =
      demo.readAll().replace("SaveConfigOnClose=\"False\"", "SaveConfigOnClose=\"True\"");
  const QString project = dir->filePath(QStringLiteral("keeper/Keeper.sdx"));
  QDir().mkpath(QFileInfo(project).absolutePath());
  QFile source(project);
  ASSERT_TRUE(source.open(QIODevice::WriteOnly));
  source.write(embedded);
  source.close();
  ASSERT_EQ(run(QStringLiteral(STENDOR_EXECUTABLE), {"--headless", "--build", project}).exitCode,
            0);
  QDir().mkpath(platform::configFolder());
  // The bundled data server reports instance 1.
  QFile saved(platform::configFolder() + QStringLiteral("keeper1.scfg"));
  ASSERT_TRUE(saved.open(QIODevice::WriteOnly));
  saved.write(QByteArray(embedded).replace("Caption=\"Задатчик_1\"", "Caption=\"Сохранённый\""));
  saved.close();

  const ProgramRun r = run(dir->filePath(QStringLiteral("keeper/keeper.exe")),
                           {"--headless", "--for", "400", "--dump"});
  ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
  // The program's own start, 50 ms after its window, must not open the saved state over it.
  EXPECT_EQ(QJsonDocument::fromJson(r.out).object()["path"].toString().toStdString(),
            dir->filePath(QStringLiteral("tmp/keeper.tmp")).toStdString());
  EXPECT_EQ(records(r.out).value(0).toStdString(), "operator Задатчик_1");
}

TEST_F(StandaloneProgramTest, ADamagedTableStartsTheEditor) {
  const QString damaged = copyOfProgram(QStringLiteral("damaged/demo.exe"));
  QFile f(damaged);
  ASSERT_TRUE(f.open(QIODevice::ReadWrite));
  ASSERT_TRUE(f.resize(f.size() - 1));
  f.close();
  // The editor wants a file for --dump; the built program would have dumped its own project.
  const ProgramRun r = run(damaged, {"--headless", "--for", "100", "--dump"});
  EXPECT_EQ(r.exitCode, 2) << r.out.toStdString();
  EXPECT_TRUE(r.err.contains("--dump needs a project file")) << r.err.toStdString();
  const ProgramRun editor = run(damaged, {"--version"});
  EXPECT_EQ(editor.exitCode, 0);
}
