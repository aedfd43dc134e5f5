#include <gtest/gtest.h>

#include "app/commands.h"
#include "platform/profile.h"
#include "project/projectfixture.h"

using namespace project;
using testsupport::WindowProjectTest;

namespace {
class CommandsTest : public WindowProjectTest {
 protected:
  app::CommandTable& commands() { return frame->commands(); }
};
}  // namespace

TEST_F(CommandsTest, OpenAndMergeDependOnWhetherAProjectIsOpen) {
  frame->newPage();
  projectState().projectPath.clear();
  EXPECT_TRUE(commands().isEnabled(57601));
  EXPECT_FALSE(commands().isEnabled(324));
  projectState().projectPath = QStringLiteral("/p/plan.sdx");
  EXPECT_FALSE(commands().isEnabled(57601));
  EXPECT_TRUE(commands().isEnabled(324));
  projectState().projectPath = QStringLiteral("/p/compare.tmp");
  EXPECT_TRUE(commands().isEnabled(324));
}

TEST_F(CommandsTest, WhileRunningTheEditingCommandsAreDisabledAndExitIsNot) {
  ASSERT_TRUE(open(fixture("twins.sdx")));
  const int editing[] = {32811, 32854, 57600, 57601, 324, 32778, 32781, 32871, 32789, 32782, 32870};
  for (int id : {32811, 32854, 57600, 32778}) EXPECT_TRUE(commands().isEnabled(id)) << id;
  frame->runCommand();
  ASSERT_TRUE(frame->isRunning());
  for (int id : editing) EXPECT_FALSE(commands().isEnabled(id)) << id;
  EXPECT_TRUE(commands().isEnabled(32856));
  EXPECT_TRUE(commands().isChecked(32776));
  EXPECT_TRUE(commands().execute(32776));  // F5 stops it again
  EXPECT_FALSE(frame->isRunning());
}

TEST_F(CommandsTest, AsDialogAndFullWindowExcludeEachOtherAndTheSizeBoxesFollowAsDialog) {
  auto& cp = projectState().compileParams;
  EXPECT_FALSE(commands().isEnabled(32852));
  EXPECT_TRUE(commands().execute(32851));
  EXPECT_TRUE(cp.asDialog);
  EXPECT_TRUE(commands().isChecked(32851));
  EXPECT_TRUE(commands().isEnabled(32852));
  EXPECT_TRUE(commands().isEnabled(32853));
  EXPECT_TRUE(commands().execute(32890));
  EXPECT_TRUE(cp.asFullWindowMax);
  EXPECT_FALSE(cp.asDialog);
  EXPECT_FALSE(commands().isEnabled(32852));
  EXPECT_TRUE(commands().execute(32851));
  EXPECT_FALSE(cp.asFullWindowMax);
}

TEST_F(CommandsTest, CopyNeedsASelectionAndCutIsNeverEnabled) {
  ASSERT_TRUE(open(fixture("twins.sdx")));
  EXPECT_FALSE(commands().isEnabled(57634));
  common.selection() = {2};
  EXPECT_TRUE(commands().isEnabled(57634));
  common.selection().clear();
  EXPECT_FALSE(commands().isEnabled(57635));
  EXPECT_FALSE(commands().execute(57635));
}

TEST_F(CommandsTest, TogglesWriteTheProfileAndTheVisualStyleIsRemembered) {
  EXPECT_FALSE(commands().isChecked(32870));
  commands().execute(32870);
  EXPECT_TRUE(commands().isChecked(32870));
  EXPECT_EQ(
      platform::profile::getInt(QStringLiteral("Settings"), QStringLiteral("bGridLinkage"), 0), 1);
  commands().execute(32870);
  EXPECT_TRUE(commands().isChecked(215));  // the default look
  commands().execute(217);
  EXPECT_TRUE(commands().isChecked(217));
  EXPECT_FALSE(commands().isChecked(215));
  EXPECT_FALSE(commands().isChecked(32850));
  commands().execute(32850);
  EXPECT_TRUE(projectState().checkConfiguration);
}
