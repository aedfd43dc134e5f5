// Built programs as a user starts them: processes of their own, headless.

#include <gtest/gtest.h>
#include <signal.h>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <functional>

#include "platform/stendorhome.h"
#include "support/liveskip.h"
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
  // Builds the demo with SaveConfigOnClose on from `project` (a path below the suite's folder);
  // returns the program's path.
  static QString buildKeepingProgram(const QString& project) {
    QFile demo(QStringLiteral(STENDOR_SOURCE_DIR "/examples/demo.sdx"));
    EXPECT_TRUE(demo.open(QIODevice::ReadOnly));
    const QString path = dir->filePath(project);
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile source(path);
    EXPECT_TRUE(source.open(QIODevice::WriteOnly));
    source.write(
        demo.readAll().replace("SaveConfigOnClose=\"False\"", "SaveConfigOnClose=\"True\""));
    source.close();
    const ProgramRun built =
        run(QStringLiteral(STENDOR_EXECUTABLE), {"--headless", "--build", path});
    EXPECT_EQ(built.exitCode, 0) << built.err.toStdString();
    return QString::fromUtf8(built.out.trimmed());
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

// A display and a session bus of the test's own: what it types goes to no other test's window,
// and the program's automation object is reachable by name.
class PrivateDesktop {
 public:
  ~PrivateDesktop() {
    for (QProcess* p : {&m_bus, &m_display}) {
      p->kill();
      p->waitForFinished();
    }
  }
  bool start() {
    m_display.start(QStringLiteral("Xvfb"),
                    {"-displayfd", "1", "-screen", "0", "1024x768x24", "-nolisten", "tcp"});
    if (!m_display.waitForReadyRead(20000)) return false;
    m_env = QProcessEnvironment::systemEnvironment();
    m_env.insert(QStringLiteral("DISPLAY"),
                 u':' + QString::fromLatin1(m_display.readLine().trimmed()));
    m_env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    m_env.insert(QStringLiteral("STENDOR_HOME"), platform::stendorHome());
    m_bus.setProcessEnvironment(m_env);
    m_bus.start(QStringLiteral("dbus-daemon"), {"--session", "--nofork", "--print-address=1"});
    if (!m_bus.waitForReadyRead(20000)) return false;
    m_env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
                 QString::fromLatin1(m_bus.readLine().trimmed()));
    return true;
  }
  const QProcessEnvironment& environment() const { return m_env; }
  // Runs a tool on this desktop; its output.
  QByteArray tool(const QString& program, const QStringList& arguments) const {
    QProcess p;
    p.setProcessEnvironment(m_env);
    p.start(program, arguments);
    p.waitForFinished(20000);
    return p.readAllStandardOutput().trimmed();
  }

 private:
  QProcess m_display, m_bus;
  QProcessEnvironment m_env;
};

}  // namespace

TEST_F(StandaloneProgramTest, ABuiltProgramRunsTheOperatorSideOfItsProject) {
  const ProgramRun built = run(program, {"--headless", "--for", "1000", "--dump"});
  ASSERT_EQ(built.exitCode, 0) << built.err.toStdString();
  // Extracted into a folder of its own below the temporary folder.
  const QFileInfo extracted(QJsonDocument::fromJson(built.out).object()["path"].toString());
  EXPECT_EQ(extracted.fileName(), QStringLiteral("demo.tmp"));
  EXPECT_EQ(QFileInfo(extracted.absolutePath()).absolutePath(),
            QFileInfo(dir->filePath(QStringLiteral("tmp"))).absoluteFilePath());
  // Only the operator twins are made, and the links join them.
  EXPECT_EQ(records(built.out),
            (QStringList{"operator Задатчик_1", "operator Индикатор_1", "operator Кнопка_1",
                         "operator Индикатор_2", "operator Текст_1", "operator Индикатор_3",
                         "link ", "link ", "link "}))
      << built.out.toStdString();
  // The run takes its folder away with it.
  EXPECT_FALSE(QFileInfo::exists(extracted.absolutePath()));
  EXPECT_TRUE(QDir(dir->filePath(QStringLiteral("tmp"))).isEmpty());
}

TEST_F(StandaloneProgramTest, AProgramEndedFromOutsideTakesItsFolderAwayToo) {
  const QDir tmp(dir->filePath(QStringLiteral("tmp")));
  // The extracted project's folders (the single-instance lock lies beside them).
  auto folders = [&tmp] {
    return tmp.entryList({QStringLiteral("demo-*")}, QDir::Dirs | QDir::NoDotAndDotDot);
  };
  ASSERT_TRUE(folders().isEmpty());
  for (const int signal : {SIGTERM, SIGINT}) {
    SCOPED_TRACE(signal);
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("STENDOR_HOME"), platform::stendorHome());
    p.setProcessEnvironment(env);
    p.start(program, {"--headless", "--for", "30000"});
    ASSERT_TRUE(p.waitForStarted());
    for (int i = 0; i < 200 && folders().isEmpty(); ++i) QThread::msleep(50);
    ASSERT_EQ(folders().size(), 1) << "nothing extracted";
    QThread::msleep(300);  // well into its run
    ::kill(static_cast<pid_t>(p.processId()), signal);
    ASSERT_TRUE(p.waitForFinished(20000));
    EXPECT_EQ(p.exitStatus(), QProcess::CrashExit);  // the signal still ends it
    EXPECT_TRUE(folders().isEmpty()) << folders().join(u' ').toStdString();
  }
}

TEST_F(StandaloneProgramTest, ALinkPlantedInTheTemporaryFolderChangesNothing) {
  const QString tmp = dir->filePath(QStringLiteral("tmp"));
  const QString victim = dir->filePath(QStringLiteral("victim.txt"));
  QFile v(victim);
  ASSERT_TRUE(v.open(QIODevice::WriteOnly | QIODevice::Truncate));
  v.write("private");
  v.close();
  ASSERT_TRUE(QFile::setPermissions(victim, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
  const QString planted = tmp + QStringLiteral("/demo.tmp");
  ASSERT_TRUE(QFile::link(victim, planted));

  const ProgramRun r = run(program, {"--headless", "--for", "200", "--dump"});
  EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
  EXPECT_EQ(records(r.out).size(), 9) << r.out.toStdString();
  EXPECT_EQ(QFileInfo(victim).permissions() & 0x7777,
            QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser |
                QFileDevice::WriteUser);
  ASSERT_TRUE(v.open(QIODevice::ReadOnly));
  EXPECT_EQ(v.readAll(), "private");
  v.close();
  EXPECT_TRUE(QFileInfo(planted).isSymLink());
  EXPECT_EQ(QDir(tmp).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System),
            QStringList{QStringLiteral("demo.tmp")});
  QFile::remove(planted);
}

TEST_F(StandaloneProgramTest, ARenamedProgramExtractsUnderItsNewNameAndWorksElsewhere) {
  const QString moved = copyOfProgram(QStringLiteral("elsewhere/Plant.exe"));
  const ProgramRun r = run(moved, {"--headless", "--for", "200", "--dump"});
  ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
  EXPECT_EQ(records(r.out).size(), 9) << r.out.toStdString();
  EXPECT_EQ(QFileInfo(QJsonDocument::fromJson(r.out).object()["path"].toString()).fileName(),
            QStringLiteral("plant.tmp"));
}

// Copied where no modules are (and with a fresh home, so no registration names them), a built
// program ended with exit 1 and said nothing at all.
TEST_F(StandaloneProgramTest, AProgramWithoutItsModulesSaysWhatIsMissing) {
  const QString moved = copyOfProgram(QStringLiteral("bare/plan.exe"));
  QTemporaryDir home;
  const QByteArray savedHome = qgetenv("STENDOR_HOME");
  qputenv("STENDOR_HOME", home.path().toUtf8());
  const ProgramRun r = run(moved, {"--headless", "--for", "200"});
  const QString journalFile = platform::configFolder() + QStringLiteral("journal.log");
  qputenv("STENDOR_HOME", savedHome);
  EXPECT_EQ(r.exitCode, 1);
  const QString err = QString::fromUtf8(r.err);
  const QString folder = QDir::cleanPath(dir->filePath(QStringLiteral("lib/stendor/modules")));
  for (const QString& said :
       {QStringLiteral("Невозможно создать ActiveX компонент SRV.ocx"),
        QStringLiteral("не зарегистрирован: в папке модулей ") + folder + QStringLiteral(" нет")})
    EXPECT_TRUE(err.contains(said)) << said.toStdString() << "\n" << err.toStdString();
  QFile journal(journalFile);
  ASSERT_TRUE(journal.open(QIODevice::ReadOnly)) << "nothing journalled";
  const QString journalled = QString::fromUtf8(journal.readAll());
  EXPECT_TRUE(journalled.contains(QStringLiteral("Невозможно создать ActiveX компонент SRV.ocx")))
      << journalled.toStdString();
  EXPECT_TRUE(journalled.contains(folder)) << journalled.toStdString();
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
  const QString program = buildKeepingProgram(QStringLiteral("keeper/Keeper.sdx"));
  QFile embedded(dir->filePath(QStringLiteral("keeper/Keeper.sdx")));
  ASSERT_TRUE(embedded.open(QIODevice::ReadOnly));
  QDir().mkpath(platform::configFolder());
  // The bundled data server reports instance 1.
  QFile saved(platform::configFolder() + QStringLiteral("keeper1.scfg"));
  ASSERT_TRUE(saved.open(QIODevice::WriteOnly));
  saved.write(embedded.readAll().replace("Caption=\"Задатчик_1\"", "Caption=\"Сохранённый\""));
  saved.close();

  const ProgramRun r = run(program, {"--headless", "--for", "400", "--dump"});
  ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
  // The program's own start, 50 ms after its window, must not open the saved state over it.
  EXPECT_EQ(QFileInfo(QJsonDocument::fromJson(r.out).object()["path"].toString()).fileName(),
            QStringLiteral("keeper.tmp"));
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

TEST_F(StandaloneProgramTest, AValueChangedOnScreenIsWhatTheNextStartOpens) {
  for (const char* tool : {"Xvfb", "xdotool", "dbus-daemon", "dbus-send"})
    REQUIRE_LIVE(!QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty(),
                 std::string(tool) + " (scripts/install-deps installs it)");
  const QString program = buildKeepingProgram(QStringLiteral("shift/Shift.sdx"));
  // The bundled data server reports instance 1.
  const QString configuration = platform::configFolder() + QStringLiteral("shift1.scfg");
  QFile::remove(configuration);
  PrivateDesktop desktop;
  ASSERT_TRUE(desktop.start());

  // One start as a user makes it: the window, what `input` does in it, and the close (through the
  // automation interface, which announces itself with a box first).
  auto session = [&](const std::function<void(const QString& window)>& input) {
    QProcess p;
    p.setProcessEnvironment(desktop.environment());
    p.start(program, {});
    ASSERT_TRUE(p.waitForStarted());
    QString window;
    // Under the address sanitizer on a busy machine the window can take over 20 s.
    for (int i = 0; i < 600 && window.isEmpty(); ++i, QThread::msleep(100))
      window = QString::fromLatin1(
          desktop.tool(QStringLiteral("xdotool"),
                       {"search", "--onlyvisible", "--pid", QString::number(p.processId())}));
    ASSERT_FALSE(window.isEmpty()) << "no window";
    QThread::msleep(1000);  // the project opens 50 ms after the window and runs at once
    input(window.section(u'\n', 0, 0));
    desktop.tool(QStringLiteral("dbus-send"),
                 {"--session", "--print-reply", "--dest=org.stendor.Stendor2", "/Document",
                  "org.stendor.Stendor2.IStendor2.Close"});
    // The box comes when the program gets to it, later on a busy machine: answered until the
    // program has ended.
    for (int i = 0; i < 60 && !p.waitForFinished(500); ++i)
      desktop.tool(QStringLiteral("xdotool"), {"key", "Return"});
    EXPECT_EQ(p.state(), QProcess::NotRunning) << "still running";
  };
  auto saved = [&configuration] {
    QFile f(configuration);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  };

  // The selector sits at (40, 40) of its page, below the page tabs: 42 typed into it.
  session([&](const QString& window) {
    desktop.tool(QStringLiteral("xdotool"),
                 {"mousemove", "--window", window, "70", "78", "click", "1"});
    desktop.tool(QStringLiteral("xdotool"), {"key", "ctrl+a"});
    desktop.tool(QStringLiteral("xdotool"), {"type", "42"});
    desktop.tool(QStringLiteral("xdotool"), {"key", "Return"});
  });
  ASSERT_TRUE(saved().contains("Value=\"42\"")) << saved().toStdString();
  const QDateTime firstClose = QFileInfo(configuration).lastModified();

  // The next start opens the saved state, and its close writes that state again.
  QThread::msleep(20);
  session([](const QString&) {});
  EXPECT_GT(QFileInfo(configuration).lastModified(), firstClose);
  EXPECT_TRUE(saved().contains("Value=\"42\"")) << saved().toStdString();
  EXPECT_FALSE(saved().contains("Value=\"12.5\""));
}

// A program built from a project with limits on an input raises and journals their alarms: it
// carries the alarm core and reads the settings of its embedded project as the editor does. The
// demo's selector sends its 12.5 to the indicator as it starts, which the limit must see too.
TEST_F(StandaloneProgramTest, ABuiltProgramRaisesTheAlarmsOfItsInputLimits) {
  QFile demo(QStringLiteral(STENDOR_SOURCE_DIR "/examples/demo.sdx"));
  ASSERT_TRUE(demo.open(QIODevice::ReadOnly));
  QByteArrayList lines = demo.readAll().split('\n');
  int withLimits = 0;
  for (QByteArray& line : lines) {
    if (!line.contains("<Component ") || !line.contains("Caption=\"Индикатор_1\"")) continue;
    line = line.left(line.lastIndexOf("/>")) +
           "><ContactSettings Contact=\"1\" Alarms=\"True\" High=\"10\" HighHigh=\"20\""
           " Priority=\"3\" Message=\"уставка\"/></Component>\r";
    ++withLimits;
  }
  ASSERT_EQ(withLimits, 2);  // both twins
  const QString path = dir->filePath(QStringLiteral("limits/Limits.sdx"));
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile source(path);
  ASSERT_TRUE(source.open(QIODevice::WriteOnly));
  source.write(lines.join('\n'));
  source.close();
  const ProgramRun built = run(QStringLiteral(STENDOR_EXECUTABLE), {"--headless", "--build", path});
  ASSERT_EQ(built.exitCode, 0) << built.err.toStdString();
  const ProgramRun r =
      run(QString::fromUtf8(built.out.trimmed()), {"--headless", "--for", "800", "--dump"});
  ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
  const QJsonObject d = QJsonDocument::fromJson(r.out).object();
  QMap<QString, QJsonObject> byLevel;
  for (const QJsonValue& a : d["alarms"].toArray()) byLevel[a["level"].toString()] = a.toObject();
  ASSERT_EQ(byLevel.size(), 2) << r.out.toStdString();
  EXPECT_EQ(byLevel["H"]["state"].toString(), QStringLiteral("active-unacknowledged"));
  EXPECT_EQ(byLevel["H"]["value"].toDouble(), 12.5);
  EXPECT_EQ(byLevel["H"]["caption"].toString(), QStringLiteral("Индикатор_1"));
  EXPECT_EQ(byLevel["HH"]["state"].toString(), QStringLiteral("normal"));
  int journalled = 0;
  for (const QJsonValue& e : d["journal"].toArray())
    journalled += e["text"].toString().startsWith(
        QStringLiteral("Тревога Индикатор_1 (приоритет 3): уставка: выше верхней"));
  EXPECT_EQ(journalled, 1);
}
