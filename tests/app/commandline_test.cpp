#include <gtest/gtest.h>

#include "app/commandline.h"

using app::parseCommandLine;

TEST(CommandLine, OptionsAndTheProjectFile) {
  const auto a = parseCommandLine({"stendor", "--headless", "--dump", "x.sdx"});
  EXPECT_TRUE(a.headless);
  EXPECT_EQ(a.dumpFile, QStringLiteral("x.sdx"));
  EXPECT_TRUE(a.error.isEmpty());
  const auto b = parseCommandLine({"stendor", "plan.sdx"});
  EXPECT_EQ(b.projectFile, QStringLiteral("plan.sdx"));
  EXPECT_FALSE(b.headless);
  EXPECT_FALSE(parseCommandLine({"stendor", "--dump"}).error.isEmpty());
  EXPECT_FALSE(parseCommandLine({"stendor", "--bogus"}).error.isEmpty());
}

TEST(CommandLine, RunConvertAndScreenshotOptions) {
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
  EXPECT_FALSE(parseCommandLine({"stendor", "--for", "-5"}).error.isEmpty());
  EXPECT_FALSE(parseCommandLine({"stendor", "--for", "x"}).error.isEmpty());
  const auto shot =
      parseCommandLine({"stendor", "--screenshot", "o.png", "--quit-after", "900", "d.sdx"});
  EXPECT_EQ(shot.screenshotFile, QStringLiteral("o.png"));
  EXPECT_EQ(shot.quitAfterMs, 900);
  EXPECT_EQ(shot.projectFile, QStringLiteral("d.sdx"));
}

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
  };
  for (const auto& c : cases) {
    const auto cl = parseCommandLine(c.arguments);
    EXPECT_TRUE(cl.error.isEmpty()) << c.arguments.join(u' ').toStdString();
    EXPECT_EQ(cl.headlessMode(), c.headless) << c.arguments.join(u' ').toStdString();
  }
}

TEST(CommandLine, EverythingAfterRenderIsTheRenderersCommandLine) {
  const auto cl = parseCommandLine(
      {"stendor", "--headless", "--render", "0", "o.png", "d.sdx", "--size", "80", "50"});
  EXPECT_TRUE(cl.error.isEmpty());
  EXPECT_TRUE(cl.render);
  EXPECT_EQ(cl.renderArguments, (QStringList{"0", "o.png", "d.sdx", "--size", "80", "50"}));
}
