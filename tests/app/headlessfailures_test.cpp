// Every headless mode through the real program: a file that does not load is one line on stderr
// and exit code 1, before anything is loaded or written; a project that loads answers 0.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <functional>

#include "support/programrun.h"
#include "support/testmodules.h"

namespace {

using testsupport::ProgramRun;

// True only if the file opened and write() took every byte. The QFile closes when the function
// returns, so a program started afterwards reads the finished file.
bool writeAll(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// One way to start the program. Both tests go through the same table, so a mode added to it is
// tried on refused and on accepted input alike.
struct Mode {
  const char* name;
  // The arguments for the input file; what the mode would write goes into `dir`.
  std::function<QStringList(const QString& in, const QTemporaryDir& dir)> arguments;
  // What the mode writes when it succeeds: it must not exist after a failure.
  const char* output;
};

struct FileKind {
  const char* name;
  // Called anew for each mode with an empty directory, so a fixed file name does not collide.
  std::function<QString(const QTemporaryDir&)> make;  // the input path; empty to skip
};

class HeadlessFailureTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    ASSERT_EQ(testsupport::runProgram(QStringLiteral(STENDOR_EXECUTABLE), {"--setup"}).exitCode, 0);
    ASSERT_TRUE(testsupport::registerTestModules());
  }
  // Static, like project(), so the captureless lambdas in the failure test can call it. A failed
  // write gives an empty path, which that test skips and the success test treats as a failure.
  static QString input(const QTemporaryDir& dir, const char* name, const QByteArray& bytes) {
    const QString p = dir.filePath(QString::fromLatin1(name));
    return writeAll(p, bytes) ? p : QString();
  }
  static QByteArray project() {
    QFile f(testsupport::testDataFolder() + QStringLiteral("/twins.sdx"));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }
  const std::vector<Mode> modes = {
      {"--dump",
       [](const QString& in, const QTemporaryDir&) {
         return QStringList{"--headless", "--dump", in};
       },
       ""},
      {"--run",
       [](const QString& in, const QTemporaryDir&) {
         return QStringList{"--headless", "--run", in, "--for", "100", "--dump"};
       },
       ""},
      {"--convert",
       [](const QString& in, const QTemporaryDir& d) {
         return QStringList{"--headless", "--convert", in, d.filePath("out.sdx")};
       },
       "out.sdx"},
      {"--build",
       [](const QString& in, const QTemporaryDir&) {
         return QStringList{"--headless", "--build", in};
       },
       ""},
      {"--render",
       [](const QString& in, const QTemporaryDir& d) {
         // The output path comes before the input here, and --headless is not passed.
         return QStringList{"--render", "0", d.filePath("out.png"), in, "--size", "64", "48"};
       },
       "out.png"},
  };
};

}  // namespace

TEST_F(HeadlessFailureTest, AFileThatDoesNotLoadIsOneLineAndExitOneInEveryMode) {
  const std::vector<FileKind> kinds = {
      {"a missing file", [](const QTemporaryDir& d) { return d.filePath("missing.sdx"); }},
      {"a directory",
       [](const QTemporaryDir& d) {
         const QString p = d.filePath("folder.sdx");
         return QDir().mkpath(p) ? p : QString();
       }},
      {"a FIFO",
       [](const QTemporaryDir& d) {
         const QString p = d.filePath("fifo.sdx");
         // A blocking open of a FIFO for reading waits for a writer, and none comes here: a mode
         // that opened it that way would hang instead of exiting with 1.
         return mkfifo(QFile::encodeName(p).constData(), 0600) == 0 ? p : QString();
       }},
      {"an unreadable file",
       [](const QTemporaryDir& d) {
         if (geteuid() == 0) return QString();  // root reads it anyway
         const QString p = input(d, "locked.sdx", project());
         // No permission bits are left, so an ordinary user cannot open the file. If input() gave
         // an empty path, setPermissions fails and the kind is skipped.
         return QFile::setPermissions(p, QFileDevice::Permissions{}) ? p : QString();
       }},
      {"text that is no XML",
       [](const QTemporaryDir& d) { return input(d, "text.sdx", "a note, not a project\n"); }},
      {"XML that is no project",
       [](const QTemporaryDir& d) { return input(d, "page.sdx", "<html><body/></html>\n"); }},
      {"a project under another name",
       [](const QTemporaryDir& d) { return input(d, "notes.txt", project()); }},
  };
  for (const Mode& mode : modes) {
    for (const FileKind& kind : kinds) {
      SCOPED_TRACE(std::string(mode.name) + ", " + kind.name);
      // New for each pair of mode and kind, so an output found after the run was left by that run.
      QTemporaryDir dir;
      const QString in = kind.make(dir);
      if (in.isEmpty()) continue;
      const ProgramRun run =
          testsupport::runProgram(QStringLiteral(STENDOR_EXECUTABLE), mode.arguments(in, dir));
      EXPECT_EQ(run.exitCode, 1) << run.err.toStdString();
      EXPECT_EQ(run.err.count('\n'), 1) << run.err.toStdString();
      EXPECT_TRUE(run.err.startsWith("stendor")) << run.err.toStdString();
      EXPECT_TRUE(run.err.contains((": " + in + ": ").toUtf8())) << run.err.toStdString();
      EXPECT_TRUE(run.out.isEmpty()) << run.out.toStdString();
      // filePath of an empty name is the directory itself, which exists, so a mode without an
      // output name must not reach this check.
      if (*mode.output) {
        EXPECT_FALSE(QFile::exists(dir.filePath(mode.output)));
      }
      // The table gives --build no output name; an executable left directly in the directory is
      // caught here by its suffix, whatever its base name.
      EXPECT_TRUE(QDir(dir.path()).entryList({"*.exe"}, QDir::Files).isEmpty());
    }
  }
}

TEST_F(HeadlessFailureTest, AProjectThatLoadsAnswersZeroInEveryMode) {
  for (const Mode& mode : modes) {
    SCOPED_TRACE(mode.name);
    QTemporaryDir dir;
    // A name the writer keeps as it is: a backup of a project is a project.
    const QString in = input(dir, "plan.sdx.bak", project());
    // An input that could not be written ends the test here, since a skipped mode would look like
    // one that answered 0.
    ASSERT_FALSE(in.isEmpty());
    const ProgramRun run = testsupport::runProgram(QStringLiteral(STENDOR_EXECUTABLE),
                                                   mode.arguments(in, dir), 120000);
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    if (*mode.output) {
      EXPECT_TRUE(QFile::exists(dir.filePath(mode.output)));
    }
  }
}
