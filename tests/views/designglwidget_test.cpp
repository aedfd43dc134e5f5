// The design view's OpenGL window on a real X display (xcb), as a user sees it: after the page
// frame is moved between windows, hidden and shown, or the style changes, the view must still show
// the diagram rather than a black rectangle. Needs a display (run under xvfb-run).

#include <gtest/gtest.h>
#include <QApplication>
#include <QElapsedTimer>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMimeData>
#include <QPalette>
#include <QScreen>
#include <QStyle>
#include <QStyleFactory>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>
#include <QWindow>

#include "automation/controlsite.h"
#include "platform/runmode.h"
#include "project/common.h"
#include "project/libraryentry.h"
#include "project/session.h"
#include "support/liveskip.h"
#include "views/childframe.h"
#include "views/contextmenu.h"
#include "views/designglsurface.h"
#include "views/designglwidget.h"
#include "views/render/designrenderer.h"
#include "views/stendor2view.h"

using namespace views;

namespace {

bool haveDisplay() {
  return QGuiApplication::platformName() == QLatin1String("xcb");
}

// What the screen shows where the design view is: the X server's pixels, not a re-render.
QImage onScreen(QWidget* view) {
  QApplication::processEvents();
  const QPoint at = view->mapTo(view->window(), QPoint(0, 0));
  return view->screen()
      ->grabWindow(view->window()->winId(), at.x(), at.y(), view->width(), view->height())
      .toImage();
}

// The share of pixels that are (nearly) the design view's cream background; a black or unpainted
// view has none.
double backgroundShare(const QImage& image) {
  if (image.isNull()) return 0;
  int hits = 0;
  for (int y = 0; y < image.height(); y += 3)
    for (int x = 0; x < image.width(); x += 3) {
      const QColor c = image.pixelColor(x, y);
      hits += c.red() > 240 && c.green() > 235 && c.blue() > 220 && c.blue() < 250;
    }
  return static_cast<double>(hits) / (((image.height() + 2) / 3) * ((image.width() + 2) / 3));
}

class DesignGlWidgetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    REQUIRE_LIVE(haveDisplay(), "an X display (xvfb-run)");
    area = std::make_unique<QMdiArea>();
    area->setViewMode(QMdiArea::TabbedView);
    area->setTabsClosable(true);
    area->resize(900, 650);
    area->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(area.get()));
  }
  void TearDown() override {
    area.reset();
    other.reset();
    session.session().common().clear();
  }
  // A page as the main frame makes one: a parentless frame handed to the MDI area, with a block
  // in the middle of its design view.
  CChildFrame* addPage() {
    auto* frame = new CChildFrame(session.session());
    QMdiSubWindow* sub = area->addSubWindow(frame);
    sub->setAttribute(Qt::WA_DeleteOnClose);
    sub->show();
    area->setActiveSubWindow(sub);
    project::CCommon& common = session.session().common();
    const int r = common.appendRecord(platform::Guid::create(), QStringLiteral("QOV.TestBlock.1"));
    common.record(r).control = std::make_unique<automation::ControlSite>();
    common.record(r).hostView = frame->design();
    common.record(r).rect = {-31, -26, 31, 26};
    common.setSavedRect(r, common.record(r).rect);
    return frame;
  }
  // The page's design view shows its diagram: mostly background, and not only background.
  void expectDiagram(CChildFrame* frame, const char* after) {
    QWidget* gl = frame->design()->findChild<DesignGlWidget*>();
    ASSERT_NE(gl, nullptr);
    ASSERT_TRUE(gl->isVisible()) << after;
    // Qt composes and flushes the frame in its own time, later on a busy machine, and a surface
    // made again gets its context (and so its renderer) only then: look again for up to three
    // seconds. A view that stays black fails all the same.
    QElapsedTimer clock;
    clock.start();
    double share = backgroundShare(onScreen(gl));
    while ((share <= 0.5 || share >= 0.999 || !frame->design()->renderer()) &&
           clock.elapsed() < 3000) {
      QTest::qWait(50);
      share = backgroundShare(onScreen(gl));
    }
    EXPECT_GT(share, 0.5) << "after " << after << ": the view is not drawn";
    EXPECT_LT(share, 0.999) << "after " << after << ": the block is missing";
    ASSERT_NE(frame->design()->renderer(), nullptr) << after;
    EXPECT_EQ(frame->design()->renderer()->drawnCount(), 1) << after;
  }

  // First member: the pages and their blocks belong to this test's own session.
  project::ScopedSession session;
  std::unique_ptr<QMdiArea> area;
  std::unique_ptr<QWidget> other;
};

}  // namespace

TEST_F(DesignGlWidgetTest, StaysDrawnThroughTabsReparentingHidingAndStyleChanges) {
  CChildFrame* first = addPage();
  expectDiagram(first, "the first page is shown");

  CChildFrame* second = addPage();
  expectDiagram(second, "a second page is added");
  area->setActiveSubWindow(area->subWindowList().front());
  expectDiagram(first, "switching back to the first tab");

  area->subWindowList().back()->close();
  QApplication::processEvents();
  expectDiagram(first, "closing the other tab");

  QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
  QPalette dark = QApplication::style()->standardPalette();
  dark.setColor(QPalette::Window, QColor(83, 83, 83));
  QApplication::setPalette(dark);
  expectDiagram(first, "a style change");

  QWidget* sub = first->parentWidget();
  sub->hide();
  QApplication::processEvents();
  sub->show();
  expectDiagram(first, "hiding and showing the page");

  // Into a window of its own, as undocking would: a new context for the view.
  other = std::make_unique<QWidget>();
  other->resize(700, 500);
  auto* layout = new QVBoxLayout(other.get());
  layout->addWidget(first);
  other->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(other.get()));
  expectDiagram(first, "moving the page into another window");
}

// The window around a design view stays a plain raster window: otherwise every repaint of any
// widget in it (a face updating while the project runs) composes the whole window through OpenGL.
// Clicks still reach the view through the surface: a click on the block selects it.
TEST_F(DesignGlWidgetTest, LeavesTheWindowRasterAndPassesClicksToTheView) {
  CChildFrame* page = addPage();
  expectDiagram(page, "the page is shown");
  ASSERT_NE(area->windowHandle(), nullptr);
  EXPECT_EQ(area->windowHandle()->surfaceType(), QSurface::RasterSurface);

  page->showInterface(true);
  QApplication::processEvents();
  EXPECT_EQ(area->windowHandle()->surfaceType(), QSurface::RasterSurface)
      << "with the operator interface shown";
  page->showInterface(false);
  expectDiagram(page, "the design interface is shown again");

  const int block = session.session().common().recordCount() - 1;
  ASSERT_EQ(session.session().common().record(block).selected, 0);
  QWidget* gl = page->design()->findChild<DesignGlWidget*>();
  const QPoint centre = gl->mapTo(area.get(), gl->rect().center());
  QTest::mouseClick(area->windowHandle(), Qt::LeftButton, {}, centre);
  QApplication::processEvents();
  EXPECT_NE(session.session().common().record(block).selected, 0) << "the click was lost";
}

// Qt hands a drag over the design view to the OpenGL surface: a library leaf dragged there must
// still reach the view, which takes it (and nothing loops back and forth on the way).
TEST_F(DesignGlWidgetTest, LibraryDragsOverTheSurfaceReachTheView) {
  CChildFrame* page = addPage();
  expectDiagram(page, "the page is shown");
  project::LibraryDragState& drag = session.session().dragFromLibrary();
  drag.active = true;
  drag.kind = QLatin1String(project::kLibraryDragKind);
  drag.entry.progId = QStringLiteral("QOV.NoSuchComponent.1");
  drag.entry.inDesign = true;  // an entry the design view places
  QMimeData data;
  data.setData(QLatin1String(project::kLibraryDragMimeType), "leaf");
  // Where the drag arrives: the surface window itself.
  QWindow* surface = nullptr;
  for (QWindow* w : QGuiApplication::allWindows())
    if (dynamic_cast<DesignGlSurface*>(w) && w->isVisible()) surface = w;
  ASSERT_NE(surface, nullptr);
  QDragEnterEvent enter(QPoint(40, 40), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  enter.ignore();
  QApplication::sendEvent(surface, &enter);
  EXPECT_TRUE(enter.isAccepted()) << "the view did not see the drag";
  drag = {};
}

// Two blocks overlap; the first in the table is drawn on top, whole. A right click where the
// block under it has a column line still picks the one on top, and "Удалить" from the menu
// deletes that one.
TEST_F(DesignGlWidgetTest, DeleteFromTheContextMenuTakesTheBlockDrawnOnTop) {
  CChildFrame* page = addPage();
  expectDiagram(page, "the page is shown");
  project::CCommon& common = project::CCommon::instance();
  const int top = common.recordCount() - 1;  // at -31 … 31, -26 … 26
  const int under =
      common.appendRecord(platform::Guid::create(), QStringLiteral("QOV.TestBlock.1"));
  common.record(under).control = std::make_unique<automation::ControlSite>();
  common.record(under).hostView = page->design();
  common.record(under).rect = {-76, -46, -14, 6};  // its right column line runs at x −26
  common.setSavedRect(under, common.record(under).rect);
  page->design()->redraw();
  QTest::qWait(100);

  std::vector<int> offered;
  views::setMenuRunner([&](const views::Menu& menu, QPoint) {
    for (const views::MenuItem& item : menu)
      if (item.enabled) offered.push_back(item.command);
    return static_cast<int>(views::kCmdDelete);
  });
  QWidget* gl = page->design()->findChild<DesignGlWidget*>();
  const QPoint at = page->design()->toClient(-26, -5).toPoint();
  QTest::mouseClick(area->windowHandle(), Qt::RightButton, {}, gl->mapTo(area.get(), at));
  QApplication::processEvents();
  views::setMenuRunner(nullptr);

  EXPECT_NE(std::find(offered.begin(), offered.end(), views::kCmdDelete), offered.end());
  EXPECT_TRUE(common.record(top).guid().isNull()) << "the block on top was not deleted";
  EXPECT_FALSE(common.record(under).guid().isNull()) << "the block under it was deleted";
}

int main(int argc, char** argv) {
  // A real display: the offscreen platform cannot show an OpenGL widget.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "xcb");
  QTemporaryDir home;
  qputenv("STENDOR_HOME", home.path().toUtf8());
  if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR"))
    qputenv("XDG_RUNTIME_DIR", home.path().toUtf8());
  platform::setHeadless(false);
  // Without a display there is nothing to test; the test reports itself skipped (failed in CI).
  if (qEnvironmentVariableIsEmpty("DISPLAY")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
