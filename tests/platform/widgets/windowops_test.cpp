/*
 * Builds a three-level window tree, then queries and changes it through handles alone, ending with
 * calls on a handle whose window has been deleted.
 */
#include <gtest/gtest.h>

#include "platform/widgets/window.h"
#include "platform/widgets/windowops.h"

using namespace platform;

TEST(WindowOps, ParentsIdsVisibilityAndGeometryByHandle) {
  Window top;
  auto* child = new Window(&top);
  child->setControlId(34005);
  auto* grandChild = new Window(child);
  EXPECT_EQ(getParent(child->handle()), top.handle());
  EXPECT_TRUE(isChild(top.handle(), grandChild->handle()));
  EXPECT_FALSE(isChild(child->handle(), top.handle()));
  EXPECT_EQ(getDlgCtrlID(child->handle()), 34005);

  EXPECT_TRUE(enableWindow(child->handle(), false));
  EXPECT_FALSE(isWindowEnabled(child->handle()));
  showWindow(child->handle(), false);
  EXPECT_FALSE(isWindowVisible(child->handle()));
  EXPECT_TRUE(moveWindow(child->handle(), 5, 6, 70, 80));
  // The last two numbers are width and height, as in QRect, not the right and bottom edges.
  EXPECT_EQ(windowRect(child->handle()), QRect(5, 6, 70, 80));

  // Saved first, since handle() cannot be called after the delete.
  const HWND gone = grandChild->handle();
  delete grandChild;
  EXPECT_FALSE(moveWindow(gone, 0, 0, 1, 1));
  EXPECT_FALSE(bringWindowToTop(gone));
  EXPECT_EQ(getParent(gone), 0u);
}
