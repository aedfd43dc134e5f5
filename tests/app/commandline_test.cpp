/*
 * Checks how a list of arguments becomes the options that choose the program's mode, and how the
 * program itself behaves when started with them. Most tests call parseCommandLine() with the
 * program's name as the first argument and read the resulting fields; a refused command line shows
 * as a non-empty error. Two tests start the real executable through runProgram(), which takes the
 * arguments without the program's name, and judge it by its exit code, its output and the files it
 * leaves.
 */
#include <gtest/gtest.h>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <algorithm>

#include "app/commandline.h"
#include "support/programrun.h"

using app::parseCommandLine;

TEST(CommandLine, OptionsAndTheProjectFile) {
  const auto a = parseCommandLine({"stendor", "--headless", "--dump", "x.sdx"});
  EXPECT_TRUE(a.headless);
  EXPECT_EQ(a.dumpFile, QStringLiteral("x.sdx"));
  EXPECT_TRUE(a.error.isEmpty());
  const auto b = parseCommandLine({"stendor", "plan.sdx"});
  EXPECT_EQ(b.projectFile, QStringLiteral("plan.sdx"));
  EXPECT_FALSE(b.headless);
  // An option that lacks its value is refused, just as an unknown one is.
  EXPECT_FALSE(parseCommandLine({"stendor", "--dump"}).error.isEmpty());
  EXPECT_FALSE(parseCommandLine({"stendor", "--bogus"}).error.isEmpty());
}

TEST(CommandLine, RunConvertAndScreenshotOptions) {
  // --dump comes last and has no file of its own, so it takes the one given to --run: dumpFile is
  // d.sdx as well.
  const auto run =
      parseCommandLine({"stendor", "--headless", "--run", "d.sdx", "--for", "2000", "--dump"});
  EXPECT_EQ(run.runFile, QStringLiteral("d.sdx"));
  EXPECT_EQ(run.runForMs, 2000);
  EXPECT_EQ(run.dumpFile, QStringLiteral("d.sdx"));
  EXPECT_TRUE(run.error.isEmpty());
  const auto convert = parseCommandLine({"stendor", "--convert", "a.sdx", "b.sdx"});
  EXPECT_EQ(convert.convertIn, QStringLiteral("a.sdx"));
  EXPECT_EQ(convert.convertOut, QStringLiteral("b.sdx"));
  EXPECT_FALSE(parseCommandLine({"stendor", "--convert", "a.sdx"}).error.isEmpty());
  // The time for --for has to be a number and not negative; both are refused while parsing, before
  // any project is opened.
  EXPECT_FALSE(parseCommandLine({"stendor", "--for", "-5"}).error.isEmpty());
  EXPECT_FALSE(parseCommandLine({"stendor", "--for", "x"}).error.isEmpty());
  const auto served = parseCommandLine({"stendor", "--headless", "--run", "d.sdx", "--for", "9",
                                        "--serve", "8080", "--serve-address", "0.0.0.0"});
  EXPECT_TRUE(served.error.isEmpty()) << served.error.toStdString();
  EXPECT_EQ(served.servePort, 8080);
  EXPECT_EQ(served.serveAddress, QStringLiteral("0.0.0.0"));
  EXPECT_EQ(run.servePort, -1);  // no server unless asked
  const auto tls = parseCommandLine({"stendor", "--run", "d.sdx", "--serve", "1", "--serve-cert",
                                     "c.pem", "--serve-key", "k.pem"});
  EXPECT_TRUE(tls.error.isEmpty()) << tls.error.toStdString();
  EXPECT_EQ(tls.serveCertificate, QStringLiteral("c.pem"));
  EXPECT_EQ(tls.serveKey, QStringLiteral("k.pem"));
  // Each line breaks one rule: --serve needs a --run; 65536 is one past the highest TCP port,
  // 65535; the port must be a number; --serve-address needs --serve; and the address must be
  // numeric, not a host name.
  for (const QStringList& bad :
       {QStringList{"stendor", "--headless", "--serve", "8080"},
        {"stendor", "--run", "d.sdx", "--serve", "65536"},
        {"stendor", "--run", "d.sdx", "--serve", "x"},
        {"stendor", "--run", "d.sdx", "--serve-address", "127.0.0.1"},
        {"stendor", "--run", "d.sdx", "--serve", "1", "--serve-address", "stand.example"}})
    EXPECT_FALSE(parseCommandLine(bad).error.isEmpty()) << bad.join(u' ').toStdString();
  // Each option takes its own value, o.png and 900, so the one argument left over is the project
  // file although it stands last.
  const auto shot =
      parseCommandLine({"stendor", "--screenshot", "o.png", "--quit-after", "900", "d.sdx"});
  EXPECT_EQ(shot.screenshotFile, QStringLiteral("o.png"));
  EXPECT_EQ(shot.quitAfterMs, 900);
  EXPECT_EQ(shot.projectFile, QStringLiteral("d.sdx"));
}

// headlessMode() covers more than the --headless flag: modes such as --setup or --convert imply
// it, while a screenshot and --automation do not.
TEST(CommandLine, ModesWithoutAWindowAreHeadless) {
  const struct {
    QStringList arguments;
    bool headless;
  } cases[] = {
      {{"stendor", "plan.sdx"}, false},
      {{"stendor", "--screenshot", "o.png"}, false},
      {{"stendor", "--headless", "plan.sdx"}, true},
      {{"stendor", "--setup"}, true},
      {{"stendor", "--dump", "x.sdx"}, true},
      {{"stendor", "--convert", "a.sdx", "b.sdx"}, true},
      {{"stendor", "--run", "d.sdx", "--for", "10"}, true},
      {{"stendor", "--register"}, true},
      {{"stendor", "--unregister"}, true},
      {{"stendor", "--automation"}, false},
  };
  for (const auto& c : cases) {
    const auto cl = parseCommandLine(c.arguments);
    EXPECT_TRUE(cl.error.isEmpty()) << c.arguments.join(u' ').toStdString();
    EXPECT_EQ(cl.headlessMode(), c.headless) << c.arguments.join(u' ').toStdString();
  }
}

TEST(CommandLine, EverythingAfterRenderIsTheRenderersCommandLine) {
  // What follows --render is passed on unread, so --size is no concern of this parser and raises
  // no error. Only --headless, which stands before it, is taken here.
  const auto cl = parseCommandLine(
      {"stendor", "--headless", "--render", "0", "o.png", "d.sdx", "--size", "80", "50"});
  EXPECT_TRUE(cl.error.isEmpty());
  EXPECT_TRUE(cl.render);
  EXPECT_EQ(cl.renderArguments, (QStringList{"0", "o.png", "d.sdx", "--size", "80", "50"}));
}

TEST(CommandLine, ABuiltProgramRunsItsOwnProjectWithForAndDump) {
  // The second argument says that the program carries its own project. The run then needs no file,
  // and a --dump without one sets dumpAfterRun instead of being refused.
  const auto built = parseCommandLine({"plant.exe", "--headless", "--for", "2000", "--dump"}, true);
  EXPECT_TRUE(built.error.isEmpty()) << built.error.toStdString();
  EXPECT_TRUE(built.runEmbedded);
  EXPECT_TRUE(built.dumpAfterRun);
  EXPECT_TRUE(built.headlessMode());
  // The editor has no project of its own: --dump wants a file.
  EXPECT_FALSE(
      parseCommandLine({"stendor", "--headless", "--for", "2000", "--dump"}).error.isEmpty());
  EXPECT_EQ(parseCommandLine({"stendor", "--headless", "--build", "p.sdx"}).buildFile,
            QStringLiteral("p.sdx"));
}

TEST(CommandLine, TheProgramAnswersHelpVersionAndBadArgumentsAsScriptsExpect) {
  // The exit codes separate two kinds of failure: 2 for a command line that cannot be parsed, 1
  // for a valid one whose project file cannot be opened.
  const struct {
    QStringList arguments;
    int exitCode;
    const char* out;  // contained in stdout
    const char* err;  // contained in stderr, which is then one line
  } cases[] = {
      {{"--version"}, 0, "stendor " STENDOR_VERSION "\n", ""},
      {{"--bogus"}, 2, "", "bogus"},
      {{"--headless", "--for"}, 2, "", "for"},
      {{"--headless", "/nonexistent/plan.sdx"}, 1, "", "/nonexistent/plan.sdx: "},
      {{"--headless", "--build", "/nonexistent/plan.sdx"}, 1, "", "/nonexistent/plan.sdx: "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arguments.join(u' ').toStdString());
    const testsupport::ProgramRun r =
        testsupport::runProgram(QStringLiteral(STENDOR_EXECUTABLE), c.arguments);
    EXPECT_EQ(r.exitCode, c.exitCode) << r.err.toStdString();
    // Every byte array contains the empty string, so a case with "" asks nothing of that stream.
    EXPECT_TRUE(r.out.contains(c.out)) << r.out.toStdString();
    EXPECT_TRUE(r.err.contains(c.err)) << r.err.toStdString();
    // True when an error text is expected. The message must then be exactly one line, so that a
    // script can take it whole.
    if (*c.err) {
      EXPECT_EQ(r.err.count('\n'), 1) << r.err.toStdString();
    }
  }
  // --help: every option on a line of its own, with what it does.
  const testsupport::ProgramRun help =
      testsupport::runProgram(QStringLiteral(STENDOR_EXECUTABLE), {"--help"});
  EXPECT_EQ(help.exitCode, 0);
  const QStringList lines = QString::fromUtf8(help.out).split(u'\n');
  for (const char* option :
       {"--headless",   "--dump",  "--run",          "--for",         "--convert",  "--render",
        "--screenshot", "--setup", "--build",        "--automation",  "--register", "--unregister",
        "--version",    "--help",  "--history",      "--history-csv", "--from",     "--to",
        "--component",  "--serve", "--serve-address"}) {
    // Lines are trimmed first, as the help may indent them. The second form allows for an option
    // listed after its short name, as in "-h, --help".
    const auto line = std::find_if(lines.begin(), lines.end(), [&](const QString& l) {
      return l.trimmed().startsWith(QString::fromUtf8(option)) ||
             l.trimmed().startsWith(QStringLiteral("-h, ") + QString::fromUtf8(option));
    });
    ASSERT_NE(line, lines.end()) << option;
    // simplified() turns each run of blanks into one space, so more than one space means at least
    // three words: the option and two more. An option listed without a description fails.
    EXPECT_GT(line->simplified().count(u' '), 1) << line->toStdString();
  }
}

TEST(CommandLine, RegisterAndUnregisterWriteAndRemoveTheSessionBusServiceFile) {
  QTemporaryDir data;
  // The started program inherits this, so the service file goes into the temporary folder and the
  // user's own registration is left alone.
  qputenv("XDG_DATA_HOME", data.path().toUtf8());
  const QString file =
      data.path() + QStringLiteral("/dbus-1/services/org.stendor.Stendor2.service");
  const testsupport::ProgramRun reg =
      testsupport::runProgram(QStringLiteral(STENDOR_EXECUTABLE), {"--register"});
  EXPECT_EQ(reg.exitCode, 0) << reg.err.toStdString();
  QFile f(file);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  // The bus starts the program by this path, so it must be absolute; canonicalFilePath() also
  // resolves symbolic links, and the expected line is built the same way.
  EXPECT_TRUE(f.readAll().contains(
      "Exec=" + QFileInfo(QStringLiteral(STENDOR_EXECUTABLE)).canonicalFilePath().toUtf8() +
      " --automation\n"));
  f.close();
  const testsupport::ProgramRun unreg =
      testsupport::runProgram(QStringLiteral(STENDOR_EXECUTABLE), {"--unregister"});
  EXPECT_EQ(unreg.exitCode, 0) << unreg.err.toStdString();
  EXPECT_FALSE(QFile::exists(file));
  qunsetenv("XDG_DATA_HOME");
}

TEST(CommandLine, WebUserOptions) {
  const auto add = parseCommandLine({"stendor", "--add-web-user", "anna", "--role", "viewer"});
  EXPECT_EQ(add.addWebUser, QStringLiteral("anna"));
  EXPECT_EQ(add.webUserRole, QStringLiteral("viewer"));
  EXPECT_TRUE(add.error.isEmpty());
  const auto remove = parseCommandLine({"stendor", "--remove-web-user", "anna"});
  EXPECT_EQ(remove.removeWebUser, QStringLiteral("anna"));
  EXPECT_TRUE(remove.error.isEmpty());
  // A role means nothing without a user to add, a name must be given and not be empty, and one
  // command line cannot both add and remove.
  const QStringList refused[] = {
      {"stendor", "--role", "viewer"},
      {"stendor", "--add-web-user"},
      {"stendor", "--add-web-user", ""},
      {"stendor", "--remove-web-user", ""},
      {"stendor", "--add-web-user", "a", "--remove-web-user", "b"},
  };
  for (const QStringList& arguments : refused)
    EXPECT_FALSE(parseCommandLine(arguments).error.isEmpty()) << arguments.join(u' ').toStdString();
}

TEST(CommandLine, ReplayOptions) {
  // Speed 0 stands for "as fast as possible": "max" and "0" both give it, and 1 is the default.
  // forSet tells whether --for was given at all. In the cases with an error the speed is not
  // compared.
  const struct {
    QStringList extra;
    double speed;
    bool forSet;
    const char* error;  // a part of the error, or "" for none
  } cases[] = {
      {{}, 1, false, ""},
      {{"--speed", "max"}, 0, false, ""},
      {{"--speed", "0"}, 0, false, ""},
      {{"--speed", "2.5", "--for", "100"}, 2.5, true, ""},
      {{"--from", "2027-01-31T12:00:00Z", "--to", "2027-02-01T00:00:00Z"}, 1, false, ""},
      {{"--speed", "-1"}, 1, false, "--speed"},
      {{"--speed", "fast"}, 1, false, "--speed"},
      {{"--speed", "nan"}, 1, false, "--speed"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.extra.join(u' ').toStdString());
    // The cases add to a command line that is valid by itself, so an error can only come from the
    // added options.
    const auto cl = parseCommandLine(
        QStringList{"stendor", "--headless", "--replay", "sqlite:h", "--run", "d.sdx"} + c.extra);
    // An empty expected text is contained in any error, so this line alone proves nothing for the
    // good cases; the isEmpty() check below does that.
    EXPECT_TRUE(cl.error.contains(QString::fromLatin1(c.error))) << cl.error.toStdString();
    if (*c.error) continue;
    EXPECT_TRUE(cl.error.isEmpty()) << cl.error.toStdString();
    EXPECT_EQ(cl.replayUrl, "sqlite:h");
    EXPECT_EQ(cl.replaySpeed, c.speed);
    EXPECT_EQ(cl.runForSet, c.forSet);
  }
  // The options depend on each other: --replay needs a project to --run, and --from in a run needs
  // a --replay to take its span from.
  EXPECT_TRUE(parseCommandLine({"stendor", "--replay", "sqlite:h"}).error.contains("--run"));
  EXPECT_TRUE(parseCommandLine({"stendor", "--run", "d.sdx", "--from", "2027-01-31T12:00:00Z"})
                  .error.contains("--replay"));
  // The URL's scheme is checked while parsing: sqlite: is accepted above, mysql: is refused here.
  EXPECT_FALSE(
      parseCommandLine({"stendor", "--replay", "mysql://x", "--run", "d.sdx"}).error.isEmpty());
}
