/*
 * Drives a design view through its mouse, wheel, key and placement entry points, then reads the
 * records, the selection and the zoom back. A mouse press arrives as a hit code and a client
 * point: record * 1000 is a block's body, a small number on top is a contact or an edge, and -1 is
 * the bare page. The hit code and the point are passed separately, so a test has to keep the two
 * consistent itself. Blocks are records written straight into `common`, while the placement tests
 * at the end let the view create them. Selection, link drag and interaction state live outside the
 * view, which is why each test starts with a new frame and a cleared state.
 */
#include "platform/messages.h"
#include "platform/usermessages.h"
#include "project/linkdragstate.h"
#include "runtime/linkrules.h"
#include "views/childframe.h"
#include "views/interactionstate.h"
#include "views/stendor2view.h"
#include "views/stendor2viewoperate.h"
#include "viewsfixture.h"

using namespace views;

namespace {

class DesignViewTest : public testsupport::RecordsTest {
 protected:
  // The base fixture goes first because the frame is built on its session.
  void SetUp() override {
    RecordsTest::SetUp();
    frame = std::make_unique<CChildFrame>(session);
    design = frame->design();
    // World (0, 0) falls on the client centre, here (400, 300), so tests that pass raw client
    // points depend on this size.
    design->resize(800, 600);
    // This state is reached through a free function and outlives the frame: without the reset,
    // `snapToGrid` set by one test would carry over into the next.
    interactionState() = {};
  }
  void TearDown() override {
    // Records are cleared while the frame still exists, since their `hostView` points at one of
    // its views.
    common.clear();
    frame.reset();
    RecordsTest::TearDown();
  }
  // A block hosted by the design view at a world position.
  int block(int left, int top, std::initializer_list<std::array<int, 3>> contacts = {}) {
    // A contact is given as its number, its direction (1 input, 2 output) and its signal type. The
    // number is also what a hit code adds to record * 1000.
    const int r = addComponent("QOV.TestBlock.1", contacts);
    common.record(r).hostView = design;
    common.record(r).rect = {left, top, left + 62, top + 52};
    // A record keeps a live and a saved rectangle. Both start equal here, and the move test
    // expects them to agree again after the release.
    common.setSavedRect(r, common.record(r).rect);
    return r;
  }
  // Made without addComponent and with a free size, so that a test knows exactly where the edges
  // it drags are.
  int groupBox(int left, int top, int width, int height) {
    const int r = common.appendRecord(platform::Guid::create(), QStringLiteral("GroupBox"));
    common.record(r).hostView = design;
    common.record(r).rect = {left, top, left + width, top + height};
    common.setSavedRect(r, common.record(r).rect);
    return r;
  }
  // Uses the zoom and pan of the moment, so a point has to be computed after any change to them,
  // not before.
  QPointF at(float x, float y) const { return design->toClient(x, y); }
  // Press and release at the same point with no move between them, so nothing is dragged. The
  // release passes no hit code; only the link test needs one.
  void click(int code, QPointF p, Qt::KeyboardModifiers m = Qt::NoModifier) {
    design->leftButtonDown(code, p, m);
    design->leftButtonUp(p);
  }
  std::vector<int> selection() const { return common.selection(); }

  std::unique_ptr<CChildFrame> frame;
  CStendor2View* design = nullptr;
};

}  // namespace

TEST_F(DesignViewTest, CtrlTogglesMembershipAndAPlainClickSelectsOnlyTheBlock) {
  const int a = block(0, 0), b = block(200, 0);
  click(a * 1000, at(10, 10));
  EXPECT_EQ(selection(), (std::vector<int>{a}));
  // The vectors are compared in order, so this also fixes that a newly added block comes after
  // those already selected.
  click(b * 1000, at(210, 10), Qt::ControlModifier);
  EXPECT_EQ(selection(), (std::vector<int>{a, b}));
  click(a * 1000, at(10, 10), Qt::ControlModifier);
  EXPECT_EQ(selection(), (std::vector<int>{b}));
  // Membership is kept twice, in the selection list and as a flag in the record, and both must
  // change together.
  EXPECT_FALSE(common.record(a).selected);
  click(-1, at(500, 500));
  EXPECT_TRUE(selection().empty());
}

TEST_F(DesignViewTest, MovingSnapsToTheGridWhenAsked) {
  const int a = block(13, 7);
  interactionState().snapToGrid = true;
  design->leftButtonDown(a * 1000, at(20, 20), Qt::NoModifier);
  // The start and the distance are both cut down to multiples of 25. Vertically 7 becomes 0 and 38
  // becomes 25, where rounding to the nearest step would have given 50.
  design->mouseMoved(at(20 + 61, 20 + 38), Qt::NoModifier);
  design->leftButtonUp(at(20 + 61, 20 + 38));
  const auto& r = common.record(a).rect;
  EXPECT_EQ(r.left % 25, 0);
  EXPECT_EQ(r.top % 25, 0);
  EXPECT_EQ(r.left, 50);  // 13 → 0, then 61 → 50
  EXPECT_EQ(r.top, 25);
  // Only the position snaps. The width stays 62, which is no multiple of 25, because both edges
  // move by the same amount.
  EXPECT_EQ(r.width(), 62);
  EXPECT_EQ(common.record(a).savedRect(), r);
  EXPECT_TRUE(session.state().modified);
}

TEST_F(DesignViewTest, GroupBoxesKeepTheirMinimumSize) {
  const int g = groupBox(0, 0, 300, 200);
  click(g * 1000, at(150, 100));
  design->leftButtonDown(g * 1000 + 902, at(300, 100), Qt::NoModifier);  // right edge
  // Far past the left edge, which would turn the width negative; it stops at 100 instead.
  design->mouseMoved(at(-500, 100), Qt::NoModifier);
  design->leftButtonUp(at(-500, 100));
  EXPECT_EQ(common.record(g).rect.width(), 100);
  // World y grows upwards, so the upper edge is at the larger value, 200, and pulling it down to
  // -400 stops at a height of 25.
  design->leftButtonDown(g * 1000 + 905, at(50, 200), Qt::NoModifier);  // upper edge
  design->mouseMoved(at(50, -400), Qt::NoModifier);
  design->leftButtonUp(at(50, -400));
  EXPECT_EQ(common.record(g).rect.height(), 25);
  // The box is now 100 × 25. Pulling this corner outwards only enlarges it, to 140 × 55, so no
  // minimum applies and the corner follows the mouse exactly.
  design->leftButtonDown(g * 1000 + 906, at(0, 0), Qt::NoModifier);  // lower-left corner
  design->mouseMoved(at(-40, -30), Qt::NoModifier);
  design->leftButtonUp(at(-40, -30));
  EXPECT_EQ(common.record(g).rect.left, -40);
  EXPECT_EQ(common.record(g).rect.top, -30);
}

TEST_F(DesignViewTest, ZoomStaysWithinItsTable) {
  // Indices run from 0 to 10. 12 is brought back to 10 and -3 to 0, and a further step by wheel or
  // key at either end stays there.
  design->setZoomIndex(12);
  EXPECT_EQ(design->zoom(), 5.0f);
  design->wheelTurned(120, QPointF(400, 300), Qt::NoModifier);
  EXPECT_EQ(design->zoomIndex(), 10);
  design->setZoomIndex(-3);
  EXPECT_EQ(design->zoom(), 0.0625f);
  design->keyPressed(Qt::Key_Minus, Qt::KeypadModifier);
  EXPECT_EQ(design->zoomIndex(), 0);
  // The world point under the cursor stays put while zooming.
  design->setZoomIndex(5);
  // Deliberately away from the client centre: there a zoom about the centre would pass this check
  // as well.
  const QPointF cursor(123, 456);
  const QPointF before = design->toWorld(cursor);
  design->wheelTurned(120, cursor, Qt::NoModifier);
  EXPECT_EQ(design->zoomIndex(), 6);
  EXPECT_NEAR(design->toWorld(cursor).x(), before.x(), 1e-3);
  EXPECT_NEAR(design->toWorld(cursor).y(), before.y(), 1e-3);
  // With the last argument true a single backward turn goes from index 6 all the way to 0, not to
  // 5.
  design->wheelTurned(-120, cursor, Qt::NoModifier, true);
  EXPECT_EQ(design->zoomIndex(), 0);
}

TEST_F(DesignViewTest, ContactsStartAndFinishLinks) {
  const int a = block(0, 0, {{1, 2, 1}}), b = block(300, 0, {{1, 1, 2}});
  // The output sits halfway up the right edge of the 62 × 52 block, at (62, 26); the input of b is
  // on its left edge, at (300, 26).
  design->leftButtonDown(a * 1000 + 1, at(62, 26), Qt::NoModifier);
  ASSERT_TRUE(session.linkDrag().active);
  // The unfinished link already has a record. Its index is kept now because the drag is no longer
  // active once the link is finished.
  const int pending = session.linkDrag().pendingLink;
  design->leftButtonDown(b * 1000 + 1, at(300, 26), Qt::NoModifier);
  EXPECT_FALSE(session.linkDrag().active);
  EXPECT_TRUE(common.record(pending).isLink);
  EXPECT_EQ(common.record(pending).link.secondRecord, b);
  EXPECT_FLOAT_EQ(common.record(pending).link.firstPoint[0], 62);
  EXPECT_FLOAT_EQ(common.record(pending).link.secondPoint[0], 300);
}

TEST_F(DesignViewTest, ALinkDraggedFromAnOutputEndsOnTheCompatibleInputItIsLetGoOver) {
  // a: an OUT_SIGNAL output; b: an IN_SIGNAL input, an IN_BOOL input and an output.
  const int a = block(0, 0, {{1, 2, 1}}), b = block(300, 0, {{1, 1, 2}, {2, 1, 4}, {3, 2, 1}});
  const struct {
    const char* where;
    int releaseCode;
    bool linked;
  } cases[] = {
      {"the input", b * 1000 + 1, true},  {"an incompatible input", b * 1000 + 2, false},
      {"an output", b * 1000 + 3, false}, {"a block body", b * 1000, false},
      {"the bare page", -1, false},       {"the output it began at (a click)", a * 1000 + 1, false},
  };
  // Deletion works on the selection, so the link is made the only selected record first; otherwise
  // a block could go with it.
  auto remove = [&](int link) {
    common.clearSelection();
    common.select(link);
    runtime::DeleteSelection(common);
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.where);
    const int linksBefore = common.linkCount();
    design->leftButtonDown(a * 1000 + 1, at(62, 26), Qt::NoModifier);
    ASSERT_TRUE(session.linkDrag().active);
    const int pending = session.linkDrag().pendingLink;
    design->mouseMoved(at(200, 20), Qt::NoModifier);
    // The point is the same in every case, so the hit code alone decides whether the link ends
    // here.
    design->leftButtonUp(at(300, 26), c.releaseCode);
    // A refused release does not drop the link: the drag stays active and waits for another try.
    EXPECT_EQ(session.linkDrag().active, !c.linked);
    EXPECT_EQ(common.record(pending).isFinishedLink(), c.linked);
    if (c.linked) {
      EXPECT_EQ(common.record(pending).link.secondRecord, b);
      EXPECT_EQ(common.record(pending).link.secondContNum, 1);
      remove(pending);
    } else {
      // Still pending: a click on the input finishes it, as after a click on the output.
      design->leftButtonDown(b * 1000 + 1, at(300, 26), Qt::NoModifier);
      design->leftButtonUp(at(300, 26), b * 1000 + 1);
      EXPECT_FALSE(session.linkDrag().active);
      EXPECT_TRUE(common.record(pending).isFinishedLink());
      remove(pending);
    }
    // Back to the earlier count, so neither the refusal nor the second try left an extra link
    // behind.
    EXPECT_EQ(common.linkCount(), linksBefore);
  }
}

TEST_F(DesignViewTest, TheRubberBandSelectsWhatLiesStrictlyInside) {
  const int inside = block(0, 0), partly = block(100, 0), outside = block(400, 0);
  design->leftButtonDown(-1, at(-10, -10), Qt::ShiftModifier);
  // The band spans x from -10 to 130. The first block ends at 62 and is inside, the second runs
  // from 100 to 162 and is cut, so it does not count.
  design->mouseMoved(at(130, 70), Qt::ShiftModifier);
  design->leftButtonUp(at(130, 70));
  EXPECT_EQ(selection(), (std::vector<int>{inside}));
  EXPECT_EQ(design->band()[0], -1e6f);  // parked
  (void)partly;
  (void)outside;
}

TEST_F(DesignViewTest, KeysMoveDeleteAndAbandon) {
  const int a = block(0, 0);
  click(a * 1000, at(10, 10));
  design->keyPressed(Qt::Key_Right, Qt::NoModifier);
  // A plain arrow moves by 5 units, Ctrl by 1, and Up raises `top` because world y grows upwards.
  // Shift resizes instead: 62 becomes 67.
  design->keyPressed(Qt::Key_Up, Qt::ControlModifier);
  EXPECT_EQ(common.record(a).rect.left, 5);
  EXPECT_EQ(common.record(a).rect.top, 1);
  design->keyPressed(Qt::Key_Right, Qt::ShiftModifier);
  EXPECT_EQ(common.record(a).rect.width(), 67);
  design->keyPressed(Qt::Key_Delete, Qt::NoModifier);
  // The record can still be read at its index after the deletion; what shows that the component is
  // gone is the empty control.
  EXPECT_FALSE(common.record(a).control);
  EXPECT_TRUE(selection().empty());
}

TEST_F(DesignViewTest, NothingIsEditedWhileTheProjectRuns) {
  const int a = block(0, 0);
  session.state().running = true;
  click(a * 1000, at(10, 10));
  EXPECT_TRUE(selection().empty());
  // False means the view did not take the key.
  EXPECT_FALSE(design->keyPressed(Qt::Key_Delete, Qt::NoModifier));
  EXPECT_TRUE(common.record(a).control);
  session.state().running = false;
}

TEST_F(DesignViewTest, ZoomToFitShowsEveryComponentCentred) {
  block(-1000, -200), block(1000, 300);
  design->zoomToFit();
  // The box is 2062 × 552 units in an 800 × 600 view: the largest zoom below 0.388 is 0.25.
  EXPECT_EQ(design->zoom(), 0.25f);
  // The box runs from -1000 to 1062 and from -200 to 352, so its middle is (31, 76), and that
  // point must land on (400, 300).
  const QPointF centre = design->toClient((-1000 + 1062) / 2.0f, (-200 + 352) / 2.0f);
  EXPECT_NEAR(centre.x(), 400, 1);
  EXPECT_NEAR(centre.y(), 300, 1);
}

TEST_F(DesignViewTest, DoubleClickTogglesTheWideFlagOfTheSelection) {
  const int a = block(0, 0);
  // The double click acts on the selection, so the block has to be selected first. It then
  // switches between widths 62 and 180.
  click(a * 1000, at(10, 10));
  design->doubleClicked(a * 1000);
  EXPECT_TRUE(common.record(a).wide);
  EXPECT_EQ(common.record(a).rect.width(), 180);
  design->doubleClicked(a * 1000);
  EXPECT_EQ(common.record(a).rect.width(), 62);
}

namespace {

// The two flags say which views may hold a twin of the component; the class is the selector in
// every case.
project::LibraryEntry entry(bool inOperate, bool inDesign) {
  project::LibraryEntry e;
  e.inOperate = inOperate, e.inDesign = inDesign;
  e.progId = QStringLiteral("QOV.Selector.1");
  e.clsid = *platform::Guid::parse(u"{5A1C0001-7D3E-4B8A-9C21-0F5E3A6B7C01}");
  return e;
}

}  // namespace

TEST_F(DesignViewTest, PlacingOnTheOperatorViewMakesBothTwinsWithOneGuid) {
  CBasic* operate = frame->operate();
  const int before = common.recordCount();
  const int op = operate->placeComponent(entry(true, true), QPoint(200, 300));
  ASSERT_EQ(op, before);
  ASSERT_EQ(common.recordCount(), before + 2);
  // The operator twin is appended first and the design twin right after it. The latter is placed
  // around the world origin, not at the click: 50 high gives -25 to 25, and growing to 52 moves
  // only the far edge, to 27.
  const int d = before + 1;
  EXPECT_TRUE(common.record(op).isOperatorView);
  EXPECT_FALSE(common.record(d).isOperatorView);
  EXPECT_EQ(common.record(op).guid(), common.record(d).guid());
  EXPECT_EQ(common.record(op).rect.left, 200);
  EXPECT_EQ(common.record(op).rect.top, 300);
  EXPECT_EQ(common.record(op).rect.width(), 100);  // the selector's face size
  // Placed 62 × 50, then sized by its contact declaration (at least 52 high).
  EXPECT_EQ(common.record(d).rect, (project::IntRect{0, -25, 62, 27}));
  EXPECT_EQ(common.findTwin(d), op);
  EXPECT_EQ(common.record(d).hostView, design);
  // The design twin declared its contact on 0x4D3.
  EXPECT_EQ(common.record(d).contacts.presentCount(), 1);
  EXPECT_TRUE(session.state().modified);
}

TEST_F(DesignViewTest, PlacementIsRefusedWhereTheEntryDoesNotBelong) {
  const int before = common.recordCount();
  EXPECT_EQ(design->placeComponent(entry(true, false), QPoint(100, 100)), -1);
  EXPECT_EQ(frame->operate()->placeComponent(entry(false, true), QPoint(100, 100)), -1);
  EXPECT_EQ(common.recordCount(), before);
  // On the design view an entry for both interfaces gets both twins, the operator one at (0, 25).
  const int d = design->placeComponent(entry(true, true), QPoint(400, 300));
  ASSERT_GE(d, 0);
  EXPECT_EQ(common.recordCount(), before + 2);
  // The operator twin comes first here too, although the design view did the placing.
  EXPECT_TRUE(common.record(before).isOperatorView);
  EXPECT_EQ(common.record(before).rect.top, 25);
  EXPECT_EQ(common.record(d).rect.left, 0);  // the client centre is the world origin
  EXPECT_EQ(common.record(d).rect.top, 0);
}

TEST_F(DesignViewTest, ShowingAComponentSelectsItAndCentresTheView) {
  const int a = block(400, 300), b = block(-50, 0);
  // A zoom other than 1 and another selected block, so that showing the component has something to
  // reset in both.
  design->setZoomIndex(2);
  click(b * 1000, at(-40, 10));
  // The record index travels in wParam.
  platform::sendMessage(design->handle(), platform::kMsgShowComponent,
                        static_cast<platform::WPARAM>(a), 0);
  EXPECT_EQ(common.selection(), (std::vector<int>{a}));
  EXPECT_EQ(design->zoom(), 1.0f);
  const QPointF shown = design->toClient(400, 300);
  EXPECT_NEAR(shown.x(), 400, 1e-3);  // the component's corner at the client centre
  EXPECT_NEAR(shown.y(), 300, 1e-3);
}

TEST_F(DesignViewTest, ALibraryDropRoundsOnTheOperatorViewAndFollowsTheMouseOnTheDesignView) {
  const int op = frame->operate()->dropLibraryComponent(entry(true, false), QPoint(206, 304));
  ASSERT_GE(op, 0);
  EXPECT_EQ(common.record(op).rect.left, 210);  // remainder 6 rounds up
  EXPECT_EQ(common.record(op).rect.top, 300);   // remainder 4 rounds down
  const int d = design->dropLibraryComponent(entry(false, true), QPoint(400, 300));
  ASSERT_GE(d, 0);
  EXPECT_EQ(selection(), (std::vector<int>{d}));
  // No press comes first: the drop itself leaves the block attached to the mouse, and the release
  // ends that. From world (0, 0) it goes to (100, 50).
  design->mouseMoved(at(100, 50), Qt::NoModifier);
  design->leftButtonUp(at(100, 50));
  EXPECT_EQ(common.record(d).rect.left, 100);
  EXPECT_EQ(common.record(d).rect.top, 50);
  EXPECT_EQ(design->dropLibraryComponent(entry(true, false), QPoint(10, 10)), -1);
}
