// A library drag ending in the page views, through Qt's drag events.

#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QMimeData>

#include "platform/widgets/windowops.h"
#include "project/libraryentry.h"
#include "views/childframe.h"
#include "views/interactionstate.h"
#include "views/stendor2view.h"
#include "views/stendor2viewoperate.h"
#include "viewsfixture.h"

using namespace views;

namespace {

class LibraryDropTest : public testsupport::RecordsTest {
 protected:
  void SetUp() override {
    RecordsTest::SetUp();
    frame = std::make_unique<CChildFrame>(session);
    frame->resize(800, 600);
    interactionState() = {};
    mime.setData(QLatin1String(project::kLibraryDragMimeType), "0");
  }
  void TearDown() override {
    common.clear();
    frame.reset();
    session.dragFromLibrary() = {};
    RecordsTest::TearDown();
  }
  void beginDrag(bool inOperate, bool inDesign) {
    project::LibraryDragState& drag = session.dragFromLibrary();
    drag.active = true;
    drag.kind = QString::fromLatin1(project::kLibraryDragKind);
    drag.entry.inOperate = inOperate, drag.entry.inDesign = inDesign;
    drag.entry.progId = QStringLiteral("QOV.Selector.1");
    drag.entry.clsid = *platform::Guid::parse(u"{5A1C0001-7D3E-4B8A-9C21-0F5E3A6B7C01}");
  }
  // Whether the view took the drag.
  bool enter(QWidget* view, QPoint p) {
    QDragEnterEvent e(p, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    e.ignore();
    QCoreApplication::sendEvent(view, &e);
    return e.isAccepted();
  }
  void move(QWidget* view, QPoint p) {
    QDragMoveEvent e(p, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(view, &e);
  }
  void drop(QWidget* view, QPoint p) {
    QDropEvent e(p, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(view, &e);
  }
  std::unique_ptr<CChildFrame> frame;
  QMimeData mime;
};

}  // namespace

TEST_F(LibraryDropTest, TheDesignViewPlacesOnEnteringAndTheBlockFollowsUntilTheDrop) {
  CStendor2View* design = frame->design();
  beginDrag(false, true);
  enter(design, QPoint(400, 300));
  ASSERT_EQ(common.recordCount(), 1);
  EXPECT_FALSE(session.dragFromLibrary().active);
  EXPECT_EQ(common.selection(), std::vector<int>{0});
  const project::IntRect placed = common.record(0).savedRect();
  move(design, QPoint(450, 300));  // 50 pixels at zoom 1: 50 units to the right
  EXPECT_EQ(common.record(0).savedRect().left, placed.left + 50);
  EXPECT_EQ(common.recordCount(), 1);  // following, not placing again
  drop(design, QPoint(450, 300));
  EXPECT_FALSE(interactionState().moving);
}

TEST_F(LibraryDropTest, TheOperatorViewPlacesBothTwinsWhereItIsDroppedOnTenPixels) {
  CStendor2ViewOperate* operate = frame->operate();
  beginDrag(true, true);
  enter(operate, QPoint(100, 100));
  move(operate, QPoint(150, 120));
  EXPECT_EQ(common.recordCount(), 0);
  drop(operate, QPoint(206, 294));
  ASSERT_EQ(common.recordCount(), 2);
  EXPECT_EQ(common.record(0).rect.left, 210);  // a remainder of 6 rounds up
  EXPECT_EQ(common.record(0).rect.top, 290);
  EXPECT_TRUE(common.record(0).isOperatorView);
  EXPECT_EQ(common.record(1).guid(), common.record(0).guid());
  EXPECT_FALSE(session.dragFromLibrary().active);
}

TEST_F(LibraryDropTest, ATwinDroppedOnAShownOperatorViewHasItsFaceSize) {
  // isVisible() is true just when the ancestors are shown too, so the operator interface and the
  // frame must be up before the face is checked.
  frame->showInterface(true);
  frame->show();
  beginDrag(true, true);
  enter(frame->operate(), QPoint(300, 200));
  drop(frame->operate(), QPoint(300, 200));
  ASSERT_EQ(common.recordCount(), 2);
  const QWidget* face = platform::widgetFromHandle(common.record(0).controlWindow());
  ASSERT_NE(face, nullptr);
  EXPECT_TRUE(face->isVisible());
  const QWidget* inner = face->findChild<QWidget*>();
  ASSERT_NE(inner, nullptr);
  EXPECT_TRUE(inner->isVisible());  // the spin box the selector shows
  // The face size the selector gives itself, not the empty rectangle of a fresh record.
  const project::IntRect& rect = common.record(0).rect;
  EXPECT_EQ(rect.width(), 100);
  EXPECT_GT(rect.height(), 0);
  // Both drop coordinates are multiples of ten, so rounding leaves (300, 200) as it is, and the
  // widget must have the record's size exactly.
  EXPECT_EQ(face->geometry(), QRect(300, 200, rect.width(), rect.height()));
}

TEST_F(LibraryDropTest, NothingIsPlacedWithoutAnActiveDragOrForTheOtherInterface) {
  drop(frame->operate(), QPoint(100, 100));  // no drag
  enter(frame->design(), QPoint(100, 100));
  beginDrag(true, false);  // operator only: not on the design view
  enter(frame->design(), QPoint(100, 100));
  EXPECT_EQ(common.recordCount(), 0);
  beginDrag(false, true);  // design only: not on the operator view
  drop(frame->operate(), QPoint(100, 100));
  EXPECT_EQ(common.recordCount(), 0);
  beginDrag(true, true);
  session.state().running = true;  // no editing while the project runs
  enter(frame->design(), QPoint(100, 100));
  EXPECT_EQ(common.recordCount(), 0);
}

// An entry without a twin for a view is refused there at once (the cursor shows it), and the drag
// is still alive for the view that takes it.
TEST_F(LibraryDropTest, AViewWithoutATwinForTheEntryRefusesTheDrag) {
  beginDrag(true, false);  // operator only
  EXPECT_FALSE(enter(frame->design(), QPoint(100, 100)));
  EXPECT_TRUE(session.dragFromLibrary().active);
  EXPECT_TRUE(enter(frame->operate(), QPoint(100, 100)));
  drop(frame->operate(), QPoint(100, 100));
  EXPECT_EQ(common.recordCount(), 1);
  beginDrag(false, true);  // design only
  EXPECT_FALSE(enter(frame->operate(), QPoint(100, 100)));
  EXPECT_TRUE(enter(frame->design(), QPoint(100, 100)));
}
