/*
 * Drives the operator view with client points alone and checks the selection, the record
 * rectangles and the real component windows. Unlike the design view's press, its press takes no
 * hit code: the view finds the component under the mouse itself, from the rectangles and the
 * stacking order. Records hold page coordinates, with y growing downwards, and the windows follow
 * them less the scroll position. The last test leaves the fixture aside and checks how a page
 * frame shows one view at a time, sizes both and passes the focus on.
 */
#include <QApplication>

#include "platform/widgets/windowops.h"
#include "views/childframe.h"
#include "views/stendor2view.h"
#include "views/stendor2viewoperate.h"
#include "viewsfixture.h"

using namespace views;

namespace {

class OperateViewTest : public testsupport::RecordsTest {
 protected:
  void SetUp() override {
    RecordsTest::SetUp();
    frame = std::make_unique<CChildFrame>(session);
    view = frame->operate();
    view->resize(800, 600);
  }
  void TearDown() override {
    common.clear();
    frame.reset();
    RecordsTest::TearDown();
  }
  // Every component is 80 × 40. A higher `sortIndex` lies further up in the stack.
  int component(int left, int top, int sortIndex = 0) {
    const int r = addComponent("QOV.TestBlock.1");
    auto& rec = common.record(r);
    rec.hostView = view;
    rec.isOperatorView = 1;
    rec.sortIndex = sortIndex;
    rec.rect = {left, top, left + 80, top + 40};
    common.setSavedRect(r, rec.rect);
    return r;
  }
  void click(QPoint p, Qt::KeyboardModifiers m = Qt::NoModifier) {
    view->leftButtonDown(p, m);
    view->leftButtonUp(p, m);
  }
  std::unique_ptr<CChildFrame> frame;
  CStendor2ViewOperate* view = nullptr;
};

}  // namespace

TEST_F(OperateViewTest, AClickOnOverlappingComponentsTakesTheOneOnTop) {
  const int low = component(100, 100, 1), high = component(120, 110, 7),
            apart = component(400, 100, 9);
  // (130, 120) lies in both rectangles, 100 to 180 and 120 to 200 across, so the index decides: 7
  // over 1.
  click(QPoint(130, 120));
  EXPECT_EQ(common.selection(), (std::vector<int>{high}));
  click(QPoint(410, 110), Qt::ControlModifier);
  EXPECT_EQ(common.selection(), (std::vector<int>{high, apart}));
  click(QPoint(700, 500));
  EXPECT_TRUE(common.selection().empty());
  (void)low;
}

TEST_F(OperateViewTest, ABandSelectsWhatItHoldsOrTouchesWithACorner) {
  const int inside = component(100, 100), corner = component(300, 300),
            outside = component(600, 50);
  // A plain press on the bare page starts the band here. It ends at 310, so of the component at
  // (300, 300) it holds only the top left corner, which is enough.
  view->leftButtonDown(QPoint(90, 90), Qt::NoModifier);
  view->mouseMoved(QPoint(310, 310));
  view->leftButtonUp(QPoint(310, 310), Qt::NoModifier);
  EXPECT_EQ(common.selection(), (std::vector<int>{inside, corner}));
  (void)outside;
}

TEST_F(OperateViewTest, DraggingASelectedComponentMovesItsWindow) {
  const int a = component(100, 100);
  click(QPoint(120, 120));
  // The earlier click selected the component; this second press starts the drag, by 50 and 30
  // pixels.
  view->leftButtonDown(QPoint(120, 120), Qt::NoModifier);
  view->mouseMoved(QPoint(170, 150));
  view->leftButtonUp(QPoint(170, 150), Qt::NoModifier);
  EXPECT_EQ(common.record(a).rect, (project::IntRect{150, 130, 230, 170}));
  EXPECT_EQ(platform::windowRect(common.record(a).controlWindow()), QRect(150, 130, 80, 40));
  view->keyPressed(Qt::Key_Down, Qt::NoModifier);
  // Down has moved it by 5, to 135. Shift resizes and Ctrl reduces the step to 1, so only the
  // right side changes, from 230 to 231.
  view->keyPressed(Qt::Key_Right, Qt::ShiftModifier | Qt::ControlModifier);
  EXPECT_EQ(common.record(a).rect, (project::IntRect{150, 135, 231, 175}));
  EXPECT_TRUE(session.state().modified);
}

TEST_F(OperateViewTest, ScrollingStaysOnThePageInFivePixelSteps) {
  const int a = component(1000, 1000);
  view->scrollTo(QPoint(503, 12));
  EXPECT_EQ(view->scrollPosition(), QPoint(500, 10));
  // The offset is cut down to fives, 503 to 500 and 12 to 10, so the window is at 1000 - 500 and
  // 1000 - 10.
  EXPECT_EQ(platform::windowRect(common.record(a).controlWindow()).topLeft(), QPoint(500, 990));
  view->scrollTo(QPoint(99999, -5));
  // The page is 6500 wide and the view shows 800 of it, so 5700 is the furthest offset; a negative
  // one becomes 0.
  EXPECT_EQ(view->scrollPosition(), QPoint(6500 - 800, 0));
}

TEST_F(OperateViewTest, HandlesBesideTheSingleSelectionResizeIt) {
  const int a = component(100, 100);  // 80 × 40
  click(QPoint(120, 120));
  // The component ends at x = 180, so this press is 3 pixels outside it and still takes the
  // handle.
  view->leftButtonDown(QPoint(183, 120), Qt::NoModifier);  // right edge handle
  view->mouseMoved(QPoint(203, 120));
  view->leftButtonUp(QPoint(203, 120), Qt::NoModifier);
  EXPECT_EQ(common.record(a).rect, (project::IntRect{100, 100, 200, 140}));
  view->leftButtonDown(QPoint(97, 97), Qt::NoModifier);  // top-left corner
  // Moves the corner by -10 and -20 while the right and bottom sides stay at 200 and 140.
  view->mouseMoved(QPoint(87, 77));
  view->leftButtonUp(QPoint(87, 77), Qt::NoModifier);
  EXPECT_EQ(common.record(a).rect, (project::IntRect{90, 80, 200, 140}));
  EXPECT_EQ(platform::windowRect(common.record(a).controlWindow()), QRect(90, 80, 110, 60));
  // Both presses were outside the component and still did not count as clicks on the bare page,
  // which would have cleared the selection.
  EXPECT_EQ(common.selection(), (std::vector<int>{a}));
}

// A page frame holds both views filling it, one shown at a time, and the one shown takes over
// the focus the other had.
TEST(PageFrameTest, ShowsOneViewFillingThePageAndHandsOnTheFocus) {
  project::Session session;  // the page's own, handed in
  CChildFrame frame(session);
  frame.resize(640, 480);
  frame.show();
  frame.activateWindow();
  QApplication::processEvents();
  QWidget* design = frame.design();
  QWidget* operate = frame.operate();
  EXPECT_FALSE(frame.isOperatorShown());
  EXPECT_TRUE(design->isVisible());
  EXPECT_FALSE(operate->isVisible());
  EXPECT_EQ(design->geometry(), frame.rect());
  design->setFocus();
  // Whether a window really gets the focus depends on the platform the test runs on; where it does
  // not, the focus checks are left out.
  const bool focusKnown = QApplication::focusWidget() == design;

  frame.showInterface(true);
  EXPECT_TRUE(frame.isOperatorShown());
  EXPECT_TRUE(operate->isVisible());
  EXPECT_FALSE(design->isVisible());
  EXPECT_EQ(operate->geometry(), frame.rect());
  if (focusKnown) {
    EXPECT_EQ(QApplication::focusWidget(), operate);
  }

  frame.resize(300, 200);
  QApplication::processEvents();
  EXPECT_EQ(operate->geometry(), frame.rect());
  frame.showInterface(false);
  // The design view was hidden during the resize, so its size must be right as soon as it is shown
  // again.
  EXPECT_EQ(design->geometry(), QRect(0, 0, 300, 200));  // resized while hidden, too
  EXPECT_TRUE(design->isVisible());
  EXPECT_FALSE(operate->isVisible());
  if (focusKnown) {
    EXPECT_EQ(QApplication::focusWidget(), design);
  }
}
