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
