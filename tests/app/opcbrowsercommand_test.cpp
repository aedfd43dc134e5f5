// Command kCmdOpcTags "Теги OPC": run from the table or posted as WM_COMMAND (as the views'
// component menu posts it for an OPC input), it shows the one tag browser as it was left; not while
// the project runs.

#include <gtest/gtest.h>
#include <QApplication>

#include "app/commands.h"
#include "app/opcbrowsercommand.h"
#include "opc/browser/tagbrowserwindow.h"
#include "platform/commandids.h"
#include "platform/messages.h"
#include "project/projectfixture.h"

namespace {

using testsupport::WindowProjectTest;

void post32872(app::CMainFrame& frame) {
  platform::postMessage(frame.handle(), platform::WM_COMMAND, platform::kCmdOpcTags, 0);
  QApplication::processEvents();
}

TEST_F(WindowProjectTest, TagsCommandShowsTheOneBrowserAsItWasLeftAndNotWhileRunning) {
  post32872(*frame);
  opc::browser::TagBrowserWindow& browser = app::opcTagBrowser(*frame);
  EXPECT_TRUE(browser.isVisible());
  EXPECT_EQ(browser.parentWidget(), frame.get());
  EXPECT_EQ(browser.windowTitle(), QStringLiteral("Просмотр тегов OPC-серверов"));
  EXPECT_EQ(browser.size(), QSize(1060, 680));
  browser.model().addRoot(QStringLiteral("plc"), QStringLiteral("urn:a"), 99);
  browser.close();
  EXPECT_FALSE(browser.isVisible());
  EXPECT_TRUE(frame->commands().execute(platform::kCmdOpcTags));
  EXPECT_EQ(&app::opcTagBrowser(*frame), &browser);
  EXPECT_TRUE(browser.isVisible());
  EXPECT_EQ(browser.model().rowCount(), 1) << "closing only hides it";

  browser.close();
  ASSERT_TRUE(open(fixture("twins.sdx")));
  frame->runCommand();
  ASSERT_TRUE(frame->isRunning());
  post32872(*frame);
  EXPECT_FALSE(browser.isVisible());
}

}  // namespace
