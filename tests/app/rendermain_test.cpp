// stendor-render through its executable: option sets it must refuse before loading anything.

#include <gtest/gtest.h>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include "support/programrun.h"

namespace {

using RenderRun = testsupport::ProgramRun;

// Every test goes through this wrapper, so exit code, stdout and stderr are checked as a caller of
// the program would see them.
RenderRun render(const QStringList& arguments) {
  return testsupport::runProgram(QStringLiteral(STENDOR_RENDER_EXECUTABLE), arguments);
}

QString demo() {
  return QStringLiteral(STENDOR_SOURCE_DIR "/examples/demo.sdx");
}

// One refused option set. The text in what only labels a failure, while named is searched for in
// stderr, so the message may word the problem freely as long as it names the option.
struct BadOptions {
  const char* what;
  QStringList options;  // after PAGE OUT FILE
  const char* named;    // what the one-line error names
};

TEST(RenderCommandLineTest, RefusesBadOptionsWithOneLineAndExitTwo) {
  // Several cases sit just outside a limit that DrawsAtTheBoundsItAccepts shows to be legal: 16385
  // against 16384, 0.06 against 0.0625, and 5.01 against 5. Moving a limit means changing both
  // tests.
  const BadOptions cases[] = {
      {"a side too long", {"--size", "100000", "100000"}, "--size"},
      {"a side one pixel too long", {"--size", "16", "16385"}, "--size"},
      {"a zero side", {"--size", "0", "10"}, "--size"},
      {"a negative side", {"--size", "-5", "10"}, "--size"},
      {"a fractional side", {"--size", "10.5", "10"}, "--size"},
      {"a side that is no number", {"--size", "ten", "10"}, "--size"},
      {"a missing side", {"--size", "10"}, "--size"},
      {"zoom nan", {"--zoom", "nan"}, "--zoom"},
      {"zoom inf", {"--zoom", "inf"}, "--zoom"},
      {"zoom below the table", {"--zoom", "0.06"}, "--zoom"},
      {"zoom above the table", {"--zoom", "5.01"}, "--zoom"},
      {"zoom missing", {"--zoom"}, "--zoom"},
      {"pan nan", {"--pan", "nan", "0"}, "--pan"},
      {"pan -inf", {"--pan", "0", "-inf"}, "--pan"},
      {"pan far out", {"--pan", "1e30", "0"}, "--pan"},
      {"pan with one number", {"--pan", "5"}, "--pan"},
      {"an unknown option", {"--frobnicate"}, "--frobnicate"},
  };
  // All cases share one output path. That works because a refused run must not create the file; if
  // one did, the cases after it would fail the existence check too, so read the first failure.
  QTemporaryDir dir;
  const QString out = dir.filePath(QStringLiteral("out.png"));
  for (const BadOptions& c : cases) {
    // The options come last, after three valid positional arguments. A case such as "--size 10"
    // therefore really ends the command line, with nothing behind it that could be taken as the
    // second side.
    const RenderRun r = render(QStringList{QStringLiteral("0"), out, demo()} + c.options);
    EXPECT_EQ(r.exitCode, 2) << c.what << ": " << r.err.toStdString();
    EXPECT_TRUE(r.err.startsWith("stendor-render: ")) << c.what << ": " << r.err.toStdString();
    // Exactly one newline means a single terminated line: a usage text printed after the error
    // would fail here.
    EXPECT_EQ(r.err.count('\n'), 1) << c.what << ": " << r.err.toStdString();
    EXPECT_TRUE(r.err.contains(c.named)) << c.what << ": " << r.err.toStdString();
    EXPECT_FALSE(QFile::exists(out)) << c.what;
  }
}

TEST(RenderCommandLineTest, RefusesBadPositionalArguments) {
  QTemporaryDir dir;
  const QString out = dir.filePath(QStringLiteral("out.png"));
  // In order: nothing at all, FILE missing, one argument too many, a negative page, and a page
  // that is no number. The message text is not checked beyond its single line, so "-1" may be
  // refused either as a page or as an unknown option.
  const QStringList cases[] = {
      {},
      {QStringLiteral("0"), out},
      {QStringLiteral("0"), out, demo(), QStringLiteral("extra")},
      {QStringLiteral("-1"), out, demo()},
      {QStringLiteral("first"), out, demo()},
  };
  for (const QStringList& args : cases) {
    const RenderRun r = render(args);
    EXPECT_EQ(r.exitCode, 2) << args.join(u' ').toStdString() << ": " << r.err.toStdString();
    EXPECT_EQ(r.err.count('\n'), 1) << r.err.toStdString();
    EXPECT_FALSE(QFile::exists(out));
  }
}

TEST(RenderCommandLineTest, DrawsAtTheBoundsItAccepts) {
  QTemporaryDir dir;
  const QString out = dir.filePath(QStringLiteral("out.png"));
  // The longest side, the smallest and largest zoom, and a pan far off the page are all legal.
  const RenderRun r =
      render({QStringLiteral("0"), out, demo(), QStringLiteral("--size"), QStringLiteral("16384"),
              QStringLiteral("8"), QStringLiteral("--zoom"), QStringLiteral("0.0625"),
              QStringLiteral("--pan"), QStringLiteral("-1e6"), QStringLiteral("1e6")});
  // Stop here on failure, since an image that was not written loads as a null QImage and its size
  // would only hide the real error.
  ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
  EXPECT_EQ(QImage(out).size(), QSize(16384, 8));
  // This run writes over the 16384 by 8 image, so reading 300 by 200 afterwards shows that an
  // existing file is replaced. It also gives --zoom before --size, the reverse of the run above.
  const RenderRun big =
      render({QStringLiteral("0"), out, demo(), QStringLiteral("--zoom"), QStringLiteral("5"),
              QStringLiteral("--size"), QStringLiteral("300"), QStringLiteral("200")});
  ASSERT_EQ(big.exitCode, 0) << big.err.toStdString();
  EXPECT_EQ(QImage(out).size(), QSize(300, 200));
}

}  // namespace

TEST(RenderCommandLineTest, AnswersHelpAndVersion) {
  // Neither option needs PAGE OUT FILE, and both answers are expected on stdout, whereas refusals
  // go to stderr.
  const RenderRun help = render({"--help"});
  EXPECT_EQ(help.exitCode, 0);
  for (const char* option : {"--zoom", "--pan", "--size", "--version"})
    EXPECT_TRUE(help.out.contains(option)) << option;
  const RenderRun version = render({"--version"});
  EXPECT_EQ(version.exitCode, 0);
  EXPECT_TRUE(version.out.startsWith("stendor-render ")) << version.out.toStdString();
}
