#include <QTreeWidget>

#include "app/mainframe.h"
#include "panes/propertieswnd.h"
#include "panes/propertygrid/propertygrid.h"
#include "panes/watchview.h"
#include "platform/messages.h"
#include "platform/usermessages.h"
#include "project/projectfixture.h"

using namespace project;
using testsupport::WindowProjectTest;

namespace {

constexpr int kPropertiesPane = 32781, kWatchPane = 32789, kLibraryPane = 32778;

int firstComponent(const CCommon& common) {
  for (int i = 0; i < common.recordCount(); ++i)
    if (common.record(i).control && !common.record(i).isLink) return i;
  return -1;
}

}  // namespace

TEST_F(WindowProjectTest, ThePanesFollowTheLoadedProjectTheRunAndTheNextProject) {
  ASSERT_TRUE(open(fixture("golden-input.sdx")));
  // The component saved under debugging is watched again.
  EXPECT_EQ(frame->watchPane().tree()->topLevelItemCount(), 1);

  const int r = firstComponent(common);
  ASSERT_GE(r, 0);
  common.selectOnly(r);
  frame->togglePane(kPropertiesPane);
  ASSERT_FALSE(frame->isPaneVisible(kPropertiesPane));
  platform::sendMessage(frame->handle(), platform::kMsgShowProperties, r, 1);
  EXPECT_FALSE(frame->isPaneVisible(kPropertiesPane));  // modes 1 and 2 leave a hidden pane
  EXPECT_EQ(frame->propertiesPane().grid().itemCount(), 0);
  platform::sendMessage(frame->handle(), platform::kMsgShowProperties, r, 0);
  EXPECT_TRUE(frame->isPaneVisible(kPropertiesPane));
  EXPECT_GT(frame->propertiesPane().grid().itemCount(), 0);

  frame->runCommand();
  ASSERT_TRUE(frame->isRunning());
  EXPECT_FALSE(frame->isPaneVisible(kPropertiesPane));
  EXPECT_FALSE(frame->isPaneVisible(kLibraryPane));
  EXPECT_TRUE(frame->isPaneVisible(kWatchPane));
  frame->runCommand();
  EXPECT_TRUE(frame->isPaneVisible(kPropertiesPane));
  EXPECT_TRUE(frame->isPaneVisible(kLibraryPane));

  // Nothing of a discarded project stays in the panes: their rows name its records.
  frame->discardProject();
  EXPECT_EQ(frame->watchPane().tree()->topLevelItemCount(), 0);
  EXPECT_EQ(frame->propertiesPane().grid().itemCount(), 0);
}
