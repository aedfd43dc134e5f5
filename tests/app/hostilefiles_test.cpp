// Hostile and unlucky project files through the real program: each run is bounded in time and
// address space, a failed load never replaces the output, and what loads is saved intact.

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <functional>

#include "platform/profile.h"
#include "support/files.h"
#include "support/programrun.h"
#include "support/testmodules.h"

namespace {

constexpr int kTimeLimitMs = 60000;
// 6 GiB. The cast comes first because 6 << 30 is 6442450944, too large for a 32-bit int.
constexpr rlim_t kAddressSpaceLimit = rlim_t{6} << 30;
// Stands in the output file before a conversion. Finding exactly these bytes afterwards shows that
// the file was neither replaced, truncated nor removed.
const QByteArray kVictim = "victim: must survive a failed conversion\n";

using testsupport::ProgramRun;

// The program is started only through here in these tests, so the time and address space limits
// hold for --setup and for each conversion.
ProgramRun stendor(const QStringList& arguments) {
  return testsupport::runProgramWithin(QStringLiteral(STENDOR_EXECUTABLE), arguments, kTimeLimitMs,
                                       kAddressSpaceLimit);
}

using testsupport::readAll;
using testsupport::writeAll;

QString fixture(const char* name) {
  return testsupport::testDataFolder() + u'/' + QString::fromLatin1(name);
}

// A project of one page per `pages` and `components` Component elements on the first page.
QByteArray generatedProject(int pages, int components, const char* progId) {
  QByteArray text =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<Project ProjectXMLVersion=\"1.1\">"
      "\r\n\t<CompileParams AsDialog=\"False\"/>\r\n";
  // Pages are numbered from 0: 2000 pages end with P1999.
  for (int p = 0; p < pages; ++p) {
    text += "\t<Page name=\"P" + QByteArray::number(p) + "\">\r\n";
    // The test on p stops this loop at once for the later pages, which stay empty. Each GUID ends
    // in the index as 12 upper-case hex digits, so it is unique in the file: c = 99999 gives
    // 00000001869F.
    for (int c = 0; p == 0 && c < components; ++c)
      text += QByteArray("\t\t<Component GUID=\"{A0000000-0000-0000-0000-") +
              QByteArray::number(c, 16).toUpper().rightJustified(12, '0') + "}\" ProgID=\"" +
              progId +
              "\" CLSID=\"{0BADC0DE-0000-4000-8000-00000000DEAD}\" IsOperatorView=\"False\"/>\r\n";
    text += "\t</Page>\r\n";
  }
  return text + "</Project>\r\n";
}

class HostileFileTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    ASSERT_EQ(stendor({QStringLiteral("--setup")}).exitCode, 0);
    ASSERT_TRUE(testsupport::registerTestModules());
  }
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    out = dir.filePath(QStringLiteral("victim.sdx"));
    // Written before each test, so a conversion always meets an existing target.
    ASSERT_TRUE(writeAll(out, kVictim));
  }
  ProgramRun convert(const QString& in) {
    return stendor({QStringLiteral("--headless"), QStringLiteral("--convert"), in, out});
  }
  // One directory serves all cases of a test, so the refused cases need distinct file names: copy,
  // link and mkfifo fail on a name that exists, and the case would be skipped without a message.
  QTemporaryDir dir;
  QString out;
};

struct RefusedCase {
  const char* name;
  std::function<QString(const QTemporaryDir&)> make;  // the input path; empty to skip the case
};

}  // namespace

TEST_F(HostileFileTest, AFailedLoadWritesNothingExitsOneAndSaysWhy) {
  const std::vector<RefusedCase> cases = {
      {"missing file", [](const QTemporaryDir& d) { return d.filePath("missing.sdx"); }},
      {"not well-formed", [](const QTemporaryDir&) { return fixture("truncated.sdx"); }},
      {"empty file",
       [](const QTemporaryDir& d) {
         const QString p = d.filePath("empty.sdx");
         return writeAll(p, {}) ? p : QString();
       }},
      {"NUL bytes",
       [](const QTemporaryDir& d) {
         const QString p = d.filePath("nul.sdx");
         return writeAll(p, QByteArray(4096, '\0')) ? p : QString();
       }},
      {"a directory",
       [](const QTemporaryDir& d) {
         const QString p = d.filePath("folder.sdx");
         return QDir().mkpath(p) ? p : QString();
       }},
      {"upper-case extension",
       [](const QTemporaryDir& d) {
         const QString p = d.filePath("TWINS.SDX");
         // The content is that of a project that loads, so only the name can be the reason for the
         // refusal.
         return QFile::copy(fixture("twins.sdx"), p) ? p : QString();
       }},
      {"a FIFO",
       [](const QTemporaryDir& d) {
         const QString p = d.filePath("fifo.sdx");
         return mkfifo(QFile::encodeName(p).constData(), 0600) == 0 ? p : QString();
       }},
      {"a link to /dev/zero",
       [](const QTemporaryDir& d) {
         const QString p = d.filePath("zero.sdx");
         // The name ends like a project's, but reading the target never reaches an end; a loader
         // that read until end of file would run into one of the limits.
         return QFile::link(QStringLiteral("/dev/zero"), p) ? p : QString();
       }},
      {"/dev/zero behind a project name",
       [](const QTemporaryDir& d) {
         const QString p = d.filePath("dir.sdx");
         // The folder must exist, or the path through it would not resolve. Twenty steps up are
         // more than the depth needs, and ".." at the root stays at the root, so the path ends at
         // /dev/zero.
         if (!QDir().mkpath(p)) return QString();
         return p + QStringLiteral("/") + QStringLiteral("../").repeated(20) +
                QStringLiteral("dev/zero");
       }},
      {"an unreadable file",
       [](const QTemporaryDir& d) {
         if (geteuid() == 0) return QString();  // root reads it anyway
         const QString p = d.filePath("locked.sdx");
         if (!QFile::copy(fixture("twins.sdx"), p)) return QString();
         return QFile::setPermissions(p, QFileDevice::Permissions{}) ? p : QString();
       }},
  };
  for (const RefusedCase& c : cases) {
    SCOPED_TRACE(c.name);
    const QString in = c.make(dir);
    if (in.isEmpty()) continue;
    const ProgramRun run = convert(in);
    EXPECT_EQ(run.exitCode, 1) << run.err.toStdString();
    // The message must repeat the path as it was given, links and ".." steps unresolved.
    EXPECT_TRUE(run.err.contains(("stendor: " + in + ": ").toUtf8())) << run.err.toStdString();
    EXPECT_EQ(readAll(out), kVictim);
  }
}

TEST_F(HostileFileTest, ATooLargeFileIsRefusedByTheProfilesLimit) {
  const QString in = dir.filePath(QStringLiteral("large.sdx"));
  // Each element takes 152 bytes, so 10000 of them make about 1.52 million bytes, above the
  // 1048576 of a 1 MiB limit.
  ASSERT_TRUE(writeAll(in, generatedProject(1, 10000, "QOV.Gone.1")));
  // A 1 MiB limit in the profile the program reads; 0 brings back the default.
  const QString settings = QString::fromLatin1(platform::profile::kSettingsSection);
  ASSERT_TRUE(platform::profile::writeInt(settings, QStringLiteral("MaxProjectFileMiB"), 1));
  const ProgramRun run = convert(in);
  // Put back right after the run, because the profile outlives it: the 100000 components of the
  // next test, about 15 MB, would be refused under this limit.
  platform::profile::writeInt(settings, QStringLiteral("MaxProjectFileMiB"), 0);
  EXPECT_EQ(run.exitCode, 1) << run.err.toStdString();
  EXPECT_EQ(readAll(out), kVictim);
}

TEST_F(HostileFileTest, BigAndExtremeFilesLoadInBoundedTimeAndSaveIntact) {
  struct LoadedCase {
    const char* name;
    QByteArray input;
    std::vector<QByteArray> expectedInOutput;
  };
  // The expected texts name the last page and the last component, so a save cut short would miss
  // them. The geometry case expects values held to 1000000 and -1000000 instead of the extremes in
  // its input.
  const std::vector<LoadedCase> cases = {
      // The page count that took close to a minute while page creation was quadratic.
      {"2 000 pages", generatedProject(2000, 0, ""), {"<Page name=\"P1999\""}},
      // Every element gives a journal entry (its module is missing) and comes back as it was;
      // 10^6 would take minutes here.
      {"100 000 components without a module",
       generatedProject(1, 100000, "QOV.Gone.1"),
       {"GUID=\"{A0000000-0000-0000-0000-00000001869F}\" ProgID=\"QOV.Gone.1\""}},
      {"INT_MIN and 2^40 geometry",
       readAll(fixture("hostile-geometry.sdx")),
       {"Width=\"1000000\" height=\"-1000000\" Left=\"-1000000\" Top=\"-1000000\"",
        "Top=\"0\" Bottom=\"0\" Left=\"0\" Right=\"0\""}},
  };
  for (const LoadedCase& c : cases) {
    SCOPED_TRACE(c.name);
    const QString in = dir.filePath(QStringLiteral("input.sdx"));
    ASSERT_TRUE(writeAll(in, c.input));
    const ProgramRun run = convert(in);
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    // The output still holds the previous case's project if this run wrote nothing, but the
    // expected texts differ from case to case, so a stale file does not pass.
    const QByteArray saved = readAll(out);
    for (const QByteArray& expected : c.expectedInOutput)
      EXPECT_TRUE(saved.contains(expected)) << expected.toStdString();
    // The time is only printed; the bound on it is kTimeLimitMs, applied to the run itself.
    std::printf("[ figures  ] %s: %lld ms\n", c.name, static_cast<long long>(run.elapsedMs));
  }
}

TEST_F(HostileFileTest, AMissingModulesComponentAndADisagreeingClsidSurviveASave) {
  const QByteArray input = readAll(fixture("missing-module.sdx"));
  ASSERT_FALSE(input.isEmpty());
  const ProgramRun run = convert(fixture("missing-module.sdx"));
  ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
  const QByteArray saved = readAll(out);
  // The element of the component without a module, byte for byte, child element included.
  const qsizetype from = input.indexOf("\t\t<Component Zeta=");
  // The first closing tag after the start ends the element; 14 is the length of the tag's 12
  // characters plus CR and LF, so the line end is compared too.
  const qsizetype to = input.indexOf("</Component>\r\n", from) + 14;
  // Must come before mid(): a start that was not found is -1, and the slice would not be the
  // element.
  ASSERT_GT(from, 0);
  // Only the element's bytes are compared, so it may stand at another offset in the saved file.
  EXPECT_TRUE(saved.contains(input.mid(from, to - from))) << saved.toStdString();
  // The component created from the relay's class keeps that class, whatever its ProgID says.
  EXPECT_TRUE(
      saved.contains("ProgID=\"QOV.TestBlock.1\" "
                     "CLSID=\"{5E1D7C3B-9B2F-4C61-8D4E-1A2B3C4D5E70}\""))
      << saved.toStdString();
}
