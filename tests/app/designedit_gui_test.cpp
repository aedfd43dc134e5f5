// Editing the block diagram with the mouse in the shown main window: the design view's OpenGL
// window picks what is under the mouse, so these run on a display (xvfb-run) and are skipped
// offscreen.

#include <gtest/gtest.h>
#include <QApplication>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>

#include "app/pagearea.h"
#include "automation/standarddispids.h"
#include "panes/propertieswnd.h"
#include "panes/propertygrid/propertygrid.h"
#include "platform/commandids.h"
#include "project/projectfixture.h"
#include "project/projectwriter.h"
#include "views/childframe.h"
#include "views/designglwidget.h"
#include "views/stendor2view.h"

using namespace project;
using testsupport::WindowProjectTest;

namespace {

constexpr int kPropertiesPane = platform::kCmdPropertiesPane;

// Counts the frames the design view's OpenGL window is asked for.
class UpdateCounter : public QObject {
 public:
  int count = 0;

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::UpdateRequest) ++count;
    return false;
  }
};

// twins.sdx: 2, 3, 4 the design twins of A, B and C; C lies outside the group box.
class DesignEditGuiTest : public WindowProjectTest {
 protected:
  void SetUp() override {
    WindowProjectTest::SetUp();
    if (QGuiApplication::platformName() != u"xcb") GTEST_SKIP() << "needs a display for OpenGL";
    ASSERT_TRUE(open(fixture("twins.sdx")));
    frame->resize(1400, 900);
    frame->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frame.get()));
    frame->pageArea().setCurrentPage(frame->pageArea().pages().front());
    views::CChildFrame* page = frame->activePage();
    ASSERT_NE(page, nullptr);
    page->showInterface(false);
    design = page->design();
    gl = design->findChild<views::DesignGlWidget*>();
    ASSERT_NE(gl, nullptr);
    if (!frame->isPaneVisible(kPropertiesPane)) frame->togglePane(kPropertiesPane);
    QTest::qWait(200);  // the surface is exposed and has drawn once
  }
  // The client point of a world point of the view.
  QPoint at(float x, float y) const { return design->toClient(x, y).toPoint(); }
  void press(QPoint p) {
    QTest::mousePress(gl, Qt::LeftButton, Qt::NoModifier, p);
    QApplication::processEvents();
  }
  // A drag in steps, as a hand moves, then the release.
  void dragTo(QPoint from, QPoint to) {
    for (int step = 1; step <= 5; ++step) {
      QTest::mouseMove(gl, from + (to - from) * step / 5);
      QApplication::processEvents();
    }
    QTest::mouseRelease(gl, Qt::LeftButton, Qt::NoModifier, to);
    QTest::qWait(50);  // the posted messages are handled
  }
  QString captionOf(int record) {
    return automation::getTextProperty(rec(record).dispatch(), automation::dispid::Caption);
  }

  views::CStendor2View* design = nullptr;
  views::DesignGlWidget* gl = nullptr;
};

}  // namespace

TEST_F(DesignEditGuiTest, ABlockMovedWithTheMouseStaysThereWhenItsCaptionIsEdited) {
  const int c = 4;
  const IntRect before = rec(c).rect;
  // C's middle in the middle of the view.
  design->setPan((before.left + before.right) / 2.0f, -(before.top + before.bottom) / 2.0f);
  QTest::qWait(50);
  const QPoint middle =
      at((before.left + before.right) / 2.0f, (before.top + before.bottom) / 2.0f);
  press(middle);
  ASSERT_EQ(common.selection(), (std::vector<int>{c}));
  dragTo(middle, middle + QPoint(100, 50));
  const IntRect moved = rec(c).rect;
  ASSERT_NE(moved, before);
  ASSERT_LT(moved.top, before.top);  // down on the screen: y counts upwards

  panes::CPropertiesWnd& pane = frame->propertiesPane();
  const int row = pane.grid().find(QStringLiteral("Caption"));
  ASSERT_GE(row, 0);
  QTest::qWait(100);  // nothing more to draw after the move
  UpdateCounter frames;
  for (QWindow* w : QGuiApplication::allWindows())
    if (w->isVisible() && w->surfaceType() == QSurface::OpenGLSurface)
      w->installEventFilter(&frames);
  pane.grid().editValue(row, QStringLiteral("Передвинут"));
  QTest::qWait(50);  // the grid posts the apply
  EXPECT_EQ(captionOf(c), QStringLiteral("Передвинут"));
  EXPECT_EQ(rec(c).caption, QStringLiteral("Передвинут"));
  EXPECT_GT(frames.count, 0) << "the block's new caption is drawn";
  EXPECT_EQ(rec(c).rect, moved);
  EXPECT_EQ(rec(c).savedRect(), moved);
  // The pane shows where the block is.
  const int left = pane.grid().find(QStringLiteral("Left"));
  ASSERT_GE(left, 0);
  EXPECT_EQ(pane.grid().item(left).value.toLongLong(), moved.left);
}

TEST_F(DesignEditGuiTest,
       ALinkDraggedFromAnOutputToAnInputIsMadeAndSavedAndOneLetGoElsewhereIsNot) {
  const int b = 3, c = 4;
  design->setPan(330, -90);  // B and C in view
  QTest::qWait(50);
  const IntRect from = rec(c).savedRect(), to = rec(b).savedRect();
  const auto& out = rec(c).contacts[1];  // "Out", right edge
  const auto& in = rec(b).contacts[0];   // "In", left edge
  ASSERT_EQ(out.side, 2);
  ASSERT_EQ(in.side, 1);
  const QPoint outPoint = at(from.right, from.top + out.yFraction * from.height());
  const QPoint inPoint = at(to.left, to.top + in.yFraction * to.height());
  const int links = common.linkCount();
  QTemporaryDir dir;

  // Let go on the bare page: the link stays pending and is not saved.
  press(outPoint);
  ASSERT_TRUE(linkDragState().active);
  dragTo(outPoint, inPoint + QPoint(0, 200));
  EXPECT_TRUE(linkDragState().active);
  ASSERT_TRUE(SaveProject(*frame, dir.filePath(QStringLiteral("pending.sdx"))));
  QFile pending(dir.filePath(QStringLiteral("pending.sdx")));
  ASSERT_TRUE(pending.open(QIODevice::ReadOnly));
  EXPECT_EQ(pending.readAll().count("<ConnectionLink "), links);
  QTest::keyClick(gl, Qt::Key_Escape);
  EXPECT_FALSE(linkDragState().active);

  // Let go on the input: a link from C's output to B's input.
  press(outPoint);
  ASSERT_TRUE(linkDragState().active);
  const int link = linkDragState().pendingLink;
  dragTo(outPoint, inPoint);
  EXPECT_FALSE(linkDragState().active);
  ASSERT_TRUE(rec(link).isFinishedLink());
  EXPECT_EQ(rec(link).link.firstHostGuid, rec(c).guid());
  EXPECT_EQ(rec(link).link.secondHostGuid, rec(b).guid());
  EXPECT_EQ(rec(link).link.firstContNum, 2);
  EXPECT_EQ(rec(link).link.secondContNum, 1);
  EXPECT_EQ(common.linkCount(), links + 1);
  const QString saved = dir.filePath(QStringLiteral("linked.sdx"));
  ASSERT_TRUE(SaveProject(*frame, saved));
  QFile linked(saved);
  ASSERT_TRUE(linked.open(QIODevice::ReadOnly));
  const QByteArray bytes = linked.readAll();
  EXPECT_EQ(bytes.count("<ConnectionLink "), links + 1);
  EXPECT_FALSE(bytes.contains("{00000000-0000-0000-0000-000000000000}\" secondContNum"));
}
