// The main window as a user meets it: shown at the size of a common screen, driven through its
// widgets. Runs on the display when there is one (xvfb-run), otherwise offscreen.

#include <gtest/gtest.h>
#include <QApplication>
#include <QCheckBox>
#include <QDockWidget>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QScrollBar>
#include <QStatusBar>
#include <QStyle>
#include <QStyleFactory>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QWindow>

#include "app/pagearea.h"
#include "app/pagetabs.h"
#include "app/recentfiles.h"
#include "app/ribboncategory.h"
#include "app/visualstyle.h"
#include "platform/commandids.h"
#include "project/projectfixture.h"
#include "savedproject.h"
#include "support/liveskip.h"
#include "views/childframe.h"
#include "views/stendor2view.h"

using namespace project;
using testsupport::WindowProjectTest;

namespace {

class GuiTest : public WindowProjectTest {
 protected:
  // ASSERT returns only from this helper, so a window that is never exposed marks the test as
  // failed but does not stop the caller.
  void showAt(int width, int height = 900) {
    frame->resize(width, height);
    frame->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frame.get()));
    QTest::qWait(50);  // layouts settle and the command states refresh
    frame->commands().refresh();
  }
  QWidget* ribbon() const { return frame->menuWidget(); }
  QTabWidget* categories() const { return ribbon()->findChild<QTabWidget*>(); }
  // Finds a box by its visible caption and gives null when there is none, so callers test the
  // result before using it.
  QCheckBox* checkBox(const QString& text) const {
    for (QCheckBox* c : ribbon()->findChildren<QCheckBox*>())
      if (c->text() == text) return c;
    return nullptr;
  }
  // Keeps the event loop turning until the condition holds or the time is up. The condition is
  // evaluated once more at the end, so the result reflects the state at return and not merely
  // whether time ran out.
  bool pumpUntil(const std::function<bool()>& done, int ms = 3000) {
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms) QTest::qWait(5);  // also runs deferred deletions
    return done();
  }
};

// Counts the paint events a widget receives.
class PaintCounter : public QObject {
 public:
  int paints = 0;

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    // A widget paints on Paint; the design view's OpenGL surface (a window) on UpdateRequest.
    if (event->type() == QEvent::Paint || event->type() == QEvent::UpdateRequest) ++paints;
    // False lets the event travel on to the widget, so counting does not suppress the painting.
    return false;
  }
};

}  // namespace

TEST_F(GuiTest, PagesFillTheAreaAsTabsAndTheTabRowSwitchesAndClosesThem) {
  // Started without a file, the program makes the first page before its window is shown.
  frame->newPage();
  showAt(1400);
  app::PageArea& area = frame->pageArea();
  views::CChildFrame* first = frame->activePage();
  ASSERT_NE(first, nullptr);
  EXPECT_TRUE(first->isVisible());
  EXPECT_GE(first->width(), area.width() - 4);
  EXPECT_GE(first->height(), area.height() - area.tabs()->height() - 4);

  views::CChildFrame* second = frame->newPage();
  static_cast<void>(
      QTest::qWaitFor([&] { return second->isVisible() && !first->isVisible(); }, 5000));
  EXPECT_EQ(frame->activePage(), second);
  EXPECT_TRUE(second->isVisible());
  EXPECT_FALSE(first->isVisible());
  ASSERT_EQ(area.tabs()->count(), 2);
  EXPECT_EQ(area.tabs()->title(1), pageTable()[1].name);
  EXPECT_EQ(area.tabs()->current(), 1);

  // A click on the first tab brings it back; the Tab command moves on to the next page.
  QTest::mouseClick(area.tabs(), Qt::LeftButton, {}, area.tabs()->tabRect(0).center());
  EXPECT_EQ(frame->activePage(), first);
  EXPECT_TRUE(frame->commands().execute(platform::kCmdNextPage));
  EXPECT_EQ(frame->activePage(), second);

  // Renaming a page renames its tab; the close button closes the current page and its record.
  pageTable()[1].name = QStringLiteral("Насосы");
  second->retitleFromPageTable();
  EXPECT_EQ(area.tabs()->title(1), QStringLiteral("Насосы"));
  QToolButton* close = nullptr;
  for (QToolButton* b : area.tabs()->findChildren<QToolButton*>())
    if (b->toolTip() == QStringLiteral("Закрыть")) close = b;
  ASSERT_NE(close, nullptr);
  QTest::mouseClick(close, Qt::LeftButton);
  ASSERT_TRUE(pumpUntil([&] { return pageTable().size() == 1; }));
  EXPECT_EQ(area.tabs()->count(), 1);
  EXPECT_EQ(frame->activePage(), first);
  EXPECT_TRUE(first->isVisible());
}

TEST_F(GuiTest, TheWorkspaceCheckBoxesShowWhatIsShownAndTheFirstClickHides) {
  showAt(1400);
  categories()->setCurrentIndex(1);  // "Рабочая среда"
  QTest::qWait(20);
  // Pairs each caption with the widget it controls. The watch pane is taken from index 2 further
  // down, so the order matters.
  const std::pair<const char*, QWidget*> shown[] = {
      {"Строка состояния", frame->statusBar()},
      {"Перечень компонентов ВП", frame->findChild<QDockWidget*>("Перечень компонентов ВП")},
      {"Окно отладки", frame->findChild<QDockWidget*>("Окно отладки")},
      {"Настраиваемые свойства", frame->findChild<QDockWidget*>("Настраиваемые свойства")},
      {"Список добавленных компонентов", frame->findChild<QDockWidget*>("Компоненты в проекте")}};
  for (const auto& [text, widget] : shown) {
    QCheckBox* box = checkBox(QString::fromUtf8(text));
    ASSERT_NE(box, nullptr) << text;
    ASSERT_NE(widget, nullptr) << text;
    EXPECT_TRUE(widget->isVisible()) << text;
    EXPECT_TRUE(box->isChecked()) << text;
  }
  QCheckBox* watch = checkBox(QStringLiteral("Окно отладки"));
  QWidget* watchPane = shown[2].second;
  // A point near the left edge at half height lands on the indicator however long the caption is.
  const QPoint indicator(6, watch->height() / 2);
  QTest::mouseClick(watch, Qt::LeftButton, {}, indicator);
  EXPECT_FALSE(watchPane->isVisible());
  EXPECT_FALSE(watch->isChecked());
  // The same click brings the pane back, which shows that the box and the pane stay in step in
  // both directions.
  QTest::mouseClick(watch, Qt::LeftButton, {}, indicator);
  EXPECT_TRUE(watchPane->isVisible());
  EXPECT_TRUE(watch->isChecked());
}

TEST_F(GuiTest, PanesOpenWideEnoughForTheirCaptions) {
  showAt(1400);
  const auto docks = frame->findChildren<QDockWidget*>();
  ASSERT_EQ(docks.size(), 5);
  for (QDockWidget* dock : docks) {
    // Docks that share a place as tabs are measured each in front.
    dock->raise();
    QTest::qWait(20);
    const Qt::DockWidgetArea area = frame->dockWidgetArea(dock);
    if (area == Qt::BottomDockWidgetArea) {
      EXPECT_GE(dock->height(), 200) << dock->windowTitle().toStdString();
    } else {
      EXPECT_GE(dock->width(), 200) << dock->windowTitle().toStdString();
      EXPECT_LT(dock->fontMetrics().horizontalAdvance(dock->windowTitle()), dock->width() - 40)
          << dock->windowTitle().toStdString();
    }
  }
}

// The separator between a dock and the pages is wide enough to grab, and a drag on it resizes the
// dock.
TEST_F(GuiTest, DockSeparatorsAreWideEnoughToGrab) {
  showAt(1400);
  // The application's style leaves 6 pixels (at 96 dpi), which takes hunting for.
  QDockWidget* library = nullptr;
  for (QDockWidget* dock : frame->findChildren<QDockWidget*>())
    if (dock->windowTitle() == QStringLiteral("Перечень компонентов ВП")) library = dock;
  ASSERT_NE(library, nullptr);
  const QRect pages(frame->centralWidget()->mapTo(frame.get(), QPoint(0, 0)),
                    frame->centralWidget()->size());
  const int gap = pages.left() - library->geometry().right() - 1;
  EXPECT_GE(gap, 8);
  // The same between the two panes stacked on the left.
  for (QDockWidget* dock : frame->findChildren<QDockWidget*>())
    if (dock->windowTitle() == QStringLiteral("Компоненты в проекте")) {
      EXPECT_GE(dock->geometry().top() - library->geometry().bottom() - 1, 8);
    }
  const QPoint grip(library->geometry().right() + 1 + gap / 2, library->geometry().center().y());
  const int before = library->width();
  QTest::mousePress(frame.get(), Qt::LeftButton, {}, grip);
  QTest::mouseMove(frame.get(), grip + QPoint(60, 0));
  QTest::qWait(30);  // the window applies a separator's move on its next timer turn
  QTest::mouseRelease(frame.get(), Qt::LeftButton, {}, grip + QPoint(60, 0));
  QTest::qWait(30);
  EXPECT_GT(library->width(), before + 30);
}

// The next start shows the window where, and as large as, the last one was closed, with its docks
// as the user sized them; a hidden pane stays hidden.
TEST_F(GuiTest, TheWindowAndItsDocksComeBackAsTheyWereLeft) {
  auto dockNamed = [&](const char* title) -> QDockWidget* {
    for (QDockWidget* dock : frame->findChildren<QDockWidget*>())
      if (dock->windowTitle() == QString::fromUtf8(title)) return dock;
    return nullptr;
  };
  showAt(1100, 760);
  frame->move(30, 40);
  QDockWidget* library = dockNamed("Перечень компонентов ВП");
  ASSERT_NE(library, nullptr);
  frame->resizeDocks({library}, {380}, Qt::Horizontal);
  dockNamed("Окно отладки")->hide();
  QTest::qWait(50);
  const QRect geometry = frame->geometry();
  const int width = library->width();
  ASSERT_GE(width, 360);
  ASSERT_TRUE(frame->close());
  frame.reset();

  frame = std::make_unique<testsupport::TestHost<app::CMainFrame>>();
  ASSERT_TRUE(frame->create());
  frame->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(frame.get()));
  QTest::qWait(50);
  EXPECT_EQ(frame->geometry(), geometry);
  ASSERT_NE(dockNamed("Перечень компонентов ВП"), nullptr);
  EXPECT_EQ(dockNamed("Перечень компонентов ВП")->width(), width);
  EXPECT_FALSE(dockNamed("Окно отладки")->isVisible());
  EXPECT_TRUE(dockNamed("Настраиваемые свойства")->isVisible());
}

TEST_F(GuiTest, RibbonPanelsCollapseRatherThanScroll) {
  showAt(1400);
  struct Case {
    int width, height;
    bool anyCollapsed;
  };
  for (const Case c : {Case{2600, 900, false}, Case{1400, 900, true}, Case{1200, 900, true},
                       Case{1024, 700, true}}) {
    frame->resize(c.width, c.height);
    QTest::qWait(30);
    EXPECT_EQ(frame->size(), QSize(c.width, c.height));
    // Nothing of the ribbon lies beyond the window's edge.
    EXPECT_LE(ribbon()->geometry().right(), frame->width()) << c.width;
    for (int tab = 0; tab < categories()->count(); ++tab) {
      categories()->setCurrentIndex(tab);
      QTest::qWait(20);
      auto* page = dynamic_cast<app::RibbonCategory*>(categories()->currentWidget());
      ASSERT_NE(page, nullptr);
      for (QWidget* w : page->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (!w->isVisible()) continue;
        EXPECT_LE(w->geometry().right(), page->width()) << c.width << " tab " << tab;
        const QRect inRibbon(w->mapTo(ribbon(), QPoint(0, 0)), w->size());
        EXPECT_TRUE(ribbon()->rect().contains(inRibbon)) << c.width << " tab " << tab;
      }
      if (tab == 0) {
        bool collapsed = false;
        for (int i = 0; i < page->panelCount(); ++i) collapsed |= page->isCollapsed(i);
        EXPECT_EQ(collapsed, c.anyCollapsed) << c.width;
      }
    }
    for (QScrollBar* bar : ribbon()->findChildren<QScrollBar*>())
      EXPECT_FALSE(bar->isVisible()) << c.width;
  }
  // A collapsed panel still offers its commands: the alignment panel drops down all ten.
  categories()->setCurrentIndex(0);
  QTest::qWait(20);
  auto* page = dynamic_cast<app::RibbonCategory*>(categories()->currentWidget());
  ASSERT_TRUE(page->isCollapsed(2));
  int found = 0;
  for (QToolButton* b : page->findChildren<QToolButton*>(Qt::FindDirectChildrenOnly)) {
    if (b->text() != QStringLiteral("Выравнивание\nкомпонентов")) continue;
    ++found;
    ASSERT_NE(b->menu(), nullptr);
    EXPECT_EQ(b->menu()->actions().size(), 10);
  }
  EXPECT_EQ(found, 1);

  // At 1024 even the project panel collapses; its button drops the panel down, size boxes and
  // all, and the panel comes back in place when the window is wide again.
  frame->resize(1024, 700);
  QTest::qWait(30);
  ASSERT_TRUE(page->isCollapsed(1));
  // The room it leaves opens the narrow copy panel again.
  EXPECT_FALSE(page->isCollapsed(0));
  QToolButton* projectButton = nullptr;
  for (QToolButton* b : page->findChildren<QToolButton*>(Qt::FindDirectChildrenOnly))
    if (b->isVisible() && b->text().startsWith(QStringLiteral("Работа с"))) projectButton = b;
  ASSERT_NE(projectButton, nullptr);
  QTest::mouseClick(projectButton, Qt::LeftButton);
  QWidget* popup = QApplication::activePopupWidget();
  ASSERT_NE(popup, nullptr);
  int sizeBoxes = 0;
  for (QLineEdit* box : popup->findChildren<QLineEdit*>()) sizeBoxes += box->isVisible();
  EXPECT_EQ(sizeBoxes, 2);
  popup->close();
  QTest::qWait(20);
  frame->resize(2600, 900);
  QTest::qWait(30);
  EXPECT_FALSE(page->isCollapsed(1));
  int shownBoxes = 0;
  for (QLineEdit* box : page->findChildren<QLineEdit*>()) shownBoxes += box->isVisible();
  EXPECT_EQ(shownBoxes, 2);
}

TEST_F(GuiTest, DisabledTextLooksDisabledInEveryVisualStyle) {
  // QStyleFactory hands ownership to the caller, hence the unique_ptr.
  const std::unique_ptr<QStyle> fusion(QStyleFactory::create(QStringLiteral("Fusion")));
  const QPalette standard = fusion->standardPalette();
  for (int id = app::kFirstVisualStyle; id <= app::kLastVisualStyle; ++id) {
    ASSERT_TRUE(frame->commands().execute(id));
    // Checks both the palette the command has applied to the application and the one computed
    // directly from the Fusion palette.
    for (const QPalette& p : {QApplication::palette(), app::visualStylePalette(id, standard)}) {
      for (QPalette::ColorRole role : {QPalette::ButtonText, QPalette::WindowText}) {
        const QColor enabled = p.color(QPalette::Active, role);
        const QColor disabled = p.color(QPalette::Disabled, role);
        // Lightness runs from 0 to 255. With a background of 240 and enabled text at 0 the
        // distance is 240, so disabled text must be less than 200 away, which means lighter than
        // 40.
        const int background = p.color(QPalette::Disabled, QPalette::Button).lightness();
        EXPECT_NE(enabled, disabled) << id << " role " << role;
        // Disabled text stands out less from its background than enabled text.
        EXPECT_LT(std::abs(disabled.lightness() - background),
                  std::abs(enabled.lightness() - background) - 40)
            << id << " role " << role;
      }
    }
  }
  // The palette belongs to the application and outlives this frame, so without this line the last
  // style's colours would reach later tests.
  QApplication::setPalette(QApplication::style()->standardPalette());
}

TEST_F(GuiTest, SelectAllRedrawsTheDesignView) {
  REQUIRE_LIVE(QGuiApplication::platformName() == u"xcb", "a display for OpenGL");
  ASSERT_TRUE(open(fixture("twins.sdx")));
  showAt(1400);
  frame->pageArea().setCurrentPage(frame->pageArea().pages().front());  // the page with blocks
  views::CChildFrame* page = frame->activePage();
  ASSERT_NE(page, nullptr);
  page->showInterface(false);
  // The design view's OpenGL surface: the shown window that is not a widget's.
  QWindow* gl = nullptr;
  for (QWindow* w : QGuiApplication::allWindows())
    if (w->isVisible() && w->surfaceType() == QSurface::OpenGLSurface) gl = w;
  ASSERT_NE(gl, nullptr);
  QTest::qWait(200);
  PaintCounter counter;
  gl->installEventFilter(&counter);
  ASSERT_TRUE(frame->commands().execute(platform::kCmdSelectAll));
  EXPECT_FALSE(common.selection().empty());
  ASSERT_TRUE(pumpUntil([&] { return counter.paints > 0; }, 1000));
  gl->removeEventFilter(&counter);
}

TEST_F(GuiTest, OnlyAClosedProjectIsListedInRecentDocumentsAndItOpensFromThere) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("plan.sdx"));
  ASSERT_TRUE(QFile::copy(fixture("twins.sdx"), path));
  // Opened through the document (as the command line and a dropped file are), then saved:
  // neither lists the file.
  const QStringList before = frame->recentFiles().files();
  frame->openDocument(path);
  ASSERT_TRUE(pumpUntil([&] { return common.recordCount() > 0; }));
  const int records = common.recordCount();
  frame->onFileSave();
  EXPECT_EQ(frame->recentFiles().files(), before);
  // Closing the project lists it.
  projectState().projectPath = path;
  frame->discardProjectIntoRecentFiles();
  ASSERT_FALSE(frame->recentFiles().files().isEmpty());
  EXPECT_EQ(frame->recentFiles().files().front(), path);
  projectState().projectPath.clear();
  QMenu* recent = nullptr;
  for (QMenu* m : ribbon()->findChildren<QMenu*>())
    if (m->title() == QStringLiteral("Недавно открытые документы")) recent = m;
  ASSERT_NE(recent, nullptr);
  auto* fileMenu = qobject_cast<QMenu*>(recent->parent());
  ASSERT_NE(fileMenu, nullptr);
  emit fileMenu->aboutToShow();  // the user drops the application menu down
  ASSERT_FALSE(recent->actions().isEmpty());
  QAction* entry = recent->actions().front();
  EXPECT_EQ(entry->text(), app::RecentFiles::displayName(path));
  EXPECT_TRUE(entry->isEnabled());
  entry->trigger();
  ASSERT_TRUE(pumpUntil([&] { return common.recordCount() == records; }));
  EXPECT_EQ(projectState().projectPath, path);
  EXPECT_EQ(frame->windowTitle(), frame->windowTitleText() + QStringLiteral("[*]"));
}

// The close button of a page's tab, as the user meets it: the page of components goes with its
// links, the page beside it comes forward, and the next save writes only what is left.
TEST_F(GuiTest, TheTabsCloseButtonRemovesThePageAndTheSaveWritesOnlyTheRest) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("plan.sdx"));
  ASSERT_TRUE(QFile::copy(testsupport::testDataFolder() + QStringLiteral("/twopages.sdx"), path));
  QFile(path).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
  projectState().projectPath = path;
  ASSERT_TRUE(open(path));
  showAt(1400);
  app::PageArea& area = frame->pageArea();
  ASSERT_EQ(area.tabs()->count(), 2);
  QTest::mouseClick(area.tabs(), Qt::LeftButton, {}, area.tabs()->tabRect(1).center());
  QPointer<views::CChildFrame> second = frame->activePage();
  ASSERT_EQ(second, pageTable()[1].frame);
  QToolButton* close = nullptr;
  for (QToolButton* b : area.tabs()->findChildren<QToolButton*>())
    if (b->toolTip() == QStringLiteral("Закрыть")) close = b;
  ASSERT_NE(close, nullptr);
  QTest::mouseClick(close, Qt::LeftButton);
  ASSERT_TRUE(pumpUntil([&] { return second.isNull(); }));
  ASSERT_EQ(pageTable().size(), 1u);
  EXPECT_EQ(area.tabs()->count(), 1);
  ASSERT_NE(frame->activePage(), nullptr);
  EXPECT_TRUE(frame->activePage()->isVisible());
  EXPECT_EQ(common.linkCount(), 1);

  ASSERT_TRUE(frame->commands().execute(32811));  // "Сохранить"
  const testsupport::SavedProject saved = testsupport::readSavedProject(path);
  ASSERT_TRUE(saved.readable);
  ASSERT_EQ(saved.pages.size(), 1u);
  EXPECT_EQ(saved.pages[0].name, QStringLiteral("Первая"));
  const QString a = QStringLiteral("{A0000000-0000-0000-0000-0000000000A1}");
  const QString d = QStringLiteral("{D0000000-0000-0000-0000-0000000000D1}");
  const QString box = QStringLiteral("{E0000000-0000-0000-0000-0000000000E1}");
  EXPECT_EQ(saved.guids(), (std::vector<QString>{a, a, d, box}));
  EXPECT_EQ(saved.links, (std::vector<QString>{a + QStringLiteral(" -> ") + d}));
  EXPECT_EQ(saved.connLinkCount, 1);

  frame->discardProject();
  ASSERT_TRUE(open(path));
  EXPECT_EQ(pageTable().size(), 1u);
  EXPECT_EQ(common.linkCount(), 1);
}
