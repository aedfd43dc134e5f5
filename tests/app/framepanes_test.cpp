#include <QApplication>
#include <QTreeWidget>

#include "app/mainframe.h"
#include "panes/projectview.h"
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

TEST_F(WindowProjectTest, TheWatchCommandsMarkBothTwinsAndFillTheWatchPane) {
  ASSERT_TRUE(open(fixture("twins.sdx")));
  const int r = firstComponent(common);
  ASSERT_GE(r, 0);
  const int twin = common.findTwin(r);
  ASSERT_GE(twin, 0);
  common.selectOnly(r);
  QTreeWidget* tree = frame->watchPane().tree();
  const int before = tree->topLevelItemCount();  // the components saved under debugging
  ASSERT_EQ(frame->watchPane().entryOf(r), nullptr);
  frame->addSelectionToWatch();
  frame->addSelectionToWatch();  // already watched: one entry
  EXPECT_EQ(tree->topLevelItemCount(), before + 1);
  EXPECT_EQ(common.record(r).isDebug, 1);
  EXPECT_EQ(common.record(twin).isDebug, 1);
  frame->removeSelectionFromWatch();
  EXPECT_EQ(tree->topLevelItemCount(), before);
  EXPECT_EQ(common.record(r).isDebug, 0);
  EXPECT_EQ(common.record(twin).isDebug, 0);
}

// Choosing a component in the project pane shows its properties, also when its page switches to
// the twin's interface on the way.
TEST_F(WindowProjectTest, AComponentChosenInTheProjectPaneShowsItsProperties) {
  ASSERT_TRUE(open(fixture("twins.sdx")));
  const int r = firstComponent(common);
  ASSERT_GE(r, 0);
  const int twin = common.findTwin(r);
  ASSERT_GE(twin, 0);
  for (int chosen : {r, twin, r}) {
    common.clearSelection();
    frame->propertiesPane().reset();
    panes::CProjectView::showRecord(chosen);
    QApplication::processEvents();
    ASSERT_FALSE(frame->propertiesPane().shownList().empty()) << chosen;
    EXPECT_EQ(frame->propertiesPane().shownList().front().owner, chosen);
  }
}
