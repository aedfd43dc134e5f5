// The copy and paste commands of the main window and the paste message of the page menus.

#include <gtest/gtest.h>
#include <QFile>

#include "platform/commandids.h"
#include "platform/messages.h"
#include "platform/usermessages.h"
#include "project/projectfixture.h"
#include "views/childframe.h"
#include "views/stendor2view.h"
#include "views/stendor2viewoperate.h"

using namespace project;
using ClipboardCommandsTest = testsupport::WindowProjectTest;

TEST_F(ClipboardCommandsTest, CopyEnablesPasteAndBothPastesSelectInTheirViews) {
  QFile::remove(frame->workingFolder() + QStringLiteral("copy.xml"));
  ASSERT_TRUE(open(fixture("twins.sdx")));
  app::CommandTable& commands = frame->commands();
  views::CChildFrame* page = frame->activePage();
  ASSERT_NE(page, nullptr);
  page->showInterface(false);
  EXPECT_FALSE(commands.isEnabled(platform::kCmdEditPaste));
  common.clearSelection();
  common.select(2);
  common.select(3);
  ASSERT_TRUE(commands.execute(platform::kCmdEditCopy));
  EXPECT_TRUE(commands.isEnabled(platform::kCmdEditPaste));

  // Ctrl+V: the design twins become the selection, the operator twins the operator view's.
  ASSERT_TRUE(commands.execute(platform::kCmdEditPaste));
  ASSERT_EQ(common.recordCount(), 13);
  EXPECT_EQ(common.selection(), (std::vector<int>{9, 11}));
  EXPECT_EQ(page->operate()->savedSelection(), (std::vector<int>{8, 10}));

  // The page menu's paste, at a point of the operator interface shown.
  page->showInterface(true);
  platform::sendMessage(frame->handle(), platform::kMsgPasteAtPoint, 400, 300);
  ASSERT_EQ(common.recordCount(), 18);
  EXPECT_EQ(rec(13).rect.left, 400);
  EXPECT_EQ(rec(13).rect.top, 300);
  EXPECT_EQ(common.selection(), (std::vector<int>{13, 15}));
  EXPECT_EQ(page->design()->savedSelection(), (std::vector<int>{14, 16}));
}
