// The main window's keys, dropped files and its look while a project runs, as a user meets them.
// Runs on the display when there is one (xvfb-run), otherwise offscreen.

#include <gtest/gtest.h>
#include <QApplication>
#include <QDockWidget>
#include <QMimeData>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <QWindow>

#include "platform/commandids.h"
#include "platform/profile.h"
#include "project/projectfixture.h"
#include "views/childframe.h"
#include "views/designglsurface.h"
#include "views/designglwidget.h"
#include "views/stendor2view.h"
#include "views/stendor2viewoperate.h"

using namespace project;
using testsupport::WindowProjectTest;

namespace {

// The tests call showFrame() before they send keys, drags or clicks, because focus and the visible
// surfaces exist only once the window is up. The helpers work on the frame and the project records
// that WindowProjectTest provides.
class FrameGuiTest : public WindowProjectTest {
 protected:
  // Shows the window and makes it active, since Qt delivers shortcuts only in an active window.
  // The final refresh brings the commands' enabled states in line with what is now shown.
  void showFrame() {
    frame->resize(1400, 900);
    frame->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frame.get()));
    frame->activateWindow();
    // Where no window manager activates the window within a second, Qt is told directly that it is
    // the active one.
    if (!QTest::qWaitForWindowActive(frame.get(), 1000)) QApplication::setActiveWindow(frame.get());
    QTest::qWait(50);
    frame->commands().refresh();
  }
  // Each qWait runs the event loop, so posted and deferred work goes on between checks. The
  // condition is asked once more at the end, so one that comes true in the last wait still counts;
  // it is called many times and must not change anything.
  bool pumpUntil(const std::function<bool()>& done, int ms = 5000) {
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms) QTest::qWait(5);
    return done();
  }
  // The design twins on the active page, the first two selected.
  std::vector<int> selectTwoDesignRecords() {
    // Returns every match in record order, not just the selected pair. With fewer than two matches
    // it selects what there is, so a caller that needs a pair must check the size.
    std::vector<int> records;
    for (int i = 0; i < common.recordCount(); ++i)
      if (!rec(i).isLink && !rec(i).isOperatorView && rec(i).hasLiveControl()) records.push_back(i);
    common.clearSelection();
    for (size_t i = 0; i < 2 && i < records.size(); ++i) common.select(records[i]);
    return records;
  }
  QString copyOfFixture(QTemporaryDir& dir, const char* name) {
    const QString path = dir.filePath(QString::fromLatin1(name));
    EXPECT_TRUE(QFile::copy(fixture("twins.sdx"), path));
    return path;
  }
  // Drags the files over `target` and drops them; whether the drop was taken.
  static bool dropFiles(QObject* target, const QStringList& files) {
    QMimeData data;
    QList<QUrl> urls;
    for (const QString& f : files) urls << QUrl::fromLocalFile(f);
    data.setUrls(urls);
    QDragEnterEvent enter(QPoint(30, 30), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    // The event starts out refused, so isAccepted() afterwards tells that a receiver took it. The
    // drop below is prepared the same way.
    enter.ignore();
    QApplication::sendEvent(target, &enter);
    // A target that refuses the drag never gets the drop, as in a real drag.
    if (!enter.isAccepted()) return false;
    QDropEvent drop(QPointF(30, 30), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    drop.ignore();
    QApplication::sendEvent(target, &drop);
    return drop.isAccepted();
  }
  // Searches the windows rather than the widgets because the surface is a QWindow of its own.
  // Returns null when none is visible, which the drop test allows for on platforms other than xcb.
  static QWindow* designSurface() {
    for (QWindow* w : QGuiApplication::allWindows())
      if (dynamic_cast<views::DesignGlSurface*>(w) && w->isVisible()) return w;
    return nullptr;
  }
};

}  // namespace

TEST_F(FrameGuiTest, TheAcceleratorsRunTheirCommandsWhereverTheFocusIsInThePage) {
  ASSERT_TRUE(open(fixture("twins.sdx")));
  showFrame();
  views::CChildFrame* page = frame->activePage();
  ASSERT_NE(page, nullptr);
  // False shows the design side of the page, true the operator side.
  page->showInterface(false);
  const std::vector<int> design = selectTwoDesignRecords();
  ASSERT_GE(design.size(), 2u);
  page->design()->setFocus();
  QTest::qWait(20);
  frame->commands().refresh();
  QWidget* focus = QApplication::focusWidget();
  ASSERT_NE(focus, nullptr);

  // Ctrl+T aligns the left edges of the selection.
  ASSERT_NE(rec(design[0]).savedRect().left, rec(design[1]).savedRect().left);
  // The left edges were just asserted to differ, so their being equal afterwards must come from
  // the key.
  QTest::keyClick(focus, Qt::Key_T, Qt::ControlModifier);
  EXPECT_EQ(rec(design[0]).savedRect().left, rec(design[1]).savedRect().left);

  // The order matters for the last two rows: Ctrl+Insert has to copy before Shift+Insert has
  // something to paste.
  const struct {
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    int command;
  } keys[] = {{Qt::Key_T, Qt::ControlModifier, platform::kCmdAlignLeft},
              {Qt::Key_G, Qt::ControlModifier, platform::kCmdAlignCentres},
              {Qt::Key_B, Qt::ControlModifier, platform::kCmdAlignRight},
              {Qt::Key_U, Qt::ControlModifier, platform::kCmdAlignTop},
              {Qt::Key_J, Qt::ControlModifier, platform::kCmdAlignMiddles},
              {Qt::Key_M, Qt::ControlModifier, platform::kCmdAlignBottom},
              {Qt::Key_I, Qt::ControlModifier, platform::kCmdSameWidth},
              {Qt::Key_K, Qt::ControlModifier, platform::kCmdSameHeight},
              {Qt::Key_Insert, Qt::ControlModifier, platform::kCmdEditCopy},
              {Qt::Key_Insert, Qt::ShiftModifier, platform::kCmdEditPaste}};
  for (const auto& k : keys) {
    // Each command can change what the next one depends on, so the states are refreshed before the
    // row's command is checked.
    frame->commands().refresh();
    ASSERT_TRUE(frame->commands().isEnabled(k.command)) << k.command;
    // The spy watches the command's own action. A count of 0 would mean the key never arrived, 2
    // that it was handled twice.
    QSignalSpy ran(frame->commands().action(k.command, frame.get()), &QAction::triggered);
    // The focus widget is asked for again in each round, since a command may have moved the focus.
    QTest::keyClick(QApplication::focusWidget(), k.key, k.modifiers);
    EXPECT_EQ(ran.count(), 1) << "command " << k.command;
  }
  // Shift+Insert pasted what Ctrl+Insert copied.
  EXPECT_GT(common.componentCount(), 4);

  // Shift+Delete is the cut command, which does nothing: the selection stays.
  const int first = selectTwoDesignRecords().front();
  // The pair was selected afresh above because the paste added records; the count of 2 below
  // relies on that.
  auto* glWidget = page->design()->findChild<views::DesignGlWidget*>();
  ASSERT_NE(glWidget, nullptr);
  glWidget->setFocus();
  QTest::keyClick(glWidget, Qt::Key_Delete, Qt::ShiftModifier);
  EXPECT_TRUE(rec(first).hasLiveControl());
  EXPECT_EQ(common.selection().size(), 2u);
  QTest::keyClick(glWidget, Qt::Key_Delete);  // Delete alone deletes
  // The record can still be read by its index after the deletion; what it loses is its live
  // control.
  EXPECT_FALSE(rec(first).hasLiveControl());
}

TEST_F(FrameGuiTest, AProjectFileDroppedOnTheWindowOpensInPlaceOfTheCurrentOne) {
  QTemporaryDir dir;
  const QString plan = copyOfFixture(dir, "plan.sdx");
  // Same content as plan.sdx, but the drag below refuses it, so the case of the extension matters.
  // Both copies share a folder, which needs a file system that tells the two names apart, as
  // QFile::copy does not overwrite.
  const QString capitals = copyOfFixture(dir, "PLAN.SDX");
  QFile text(dir.filePath(QStringLiteral("notes.txt")));
  ASSERT_TRUE(text.open(QIODevice::WriteOnly));
  text.close();
  frame->newPage();
  showFrame();
  // What the open operation would refuse is refused at the drag: nothing is discarded.
  EXPECT_FALSE(dropFiles(frame.get(), {capitals, text.fileName()}));
  EXPECT_EQ(pageTable().size(), 1u);

  // Over the design view (its OpenGL window), the operator view and the frame's status bar.
  enum class Over { DesignSurface, OperatorView, StatusBar };
  for (Over over : {Over::DesignSurface, Over::OperatorView, Over::StatusBar}) {
    // Every round starts from an empty project with a cleared path. Otherwise the component count
    // and the path left by the previous round would satisfy the checks before this drop had done
    // anything.
    frame->discardProject();
    projectState().projectPath.clear();
    views::CChildFrame* fresh = frame->newPage();
    fresh->showInterface(over == Over::OperatorView);
    QTest::qWait(50);
    QObject* target = over == Over::DesignSurface  ? static_cast<QObject*>(designSurface())
                      : over == Over::OperatorView ? static_cast<QObject*>(fresh->operate())
                                                   : static_cast<QObject*>(frame->statusBar());
    // Without xcb a missing design surface skips the round; with xcb the null target goes on to
    // fail the assertion.
    if (!target && QGuiApplication::platformName() != u"xcb") continue;  // no OpenGL window
    ASSERT_NE(target, nullptr);
    // One project file among the dropped files is enough: notes.txt comes first, yet plan.sdx is
    // the one opened.
    ASSERT_TRUE(dropFiles(target, {text.fileName(), plan})) << static_cast<int>(over);
    // The drop is accepted before the project is known to be loaded, so the test waits for its
    // components.
    ASSERT_TRUE(pumpUntil([&] { return common.componentCount() > 0; })) << static_cast<int>(over);
    EXPECT_EQ(projectState().projectPath, plan);
    // windowTitle() returns Qt's "[*]" placeholder as it stands; Qt replaces it with the modified
    // mark only on display.
    EXPECT_EQ(frame->windowTitle(), frame->windowTitleText() + QStringLiteral("[*]"));
  }

  // A modified project asks first; Cancel keeps it.
  projectState().modified = true;
  const int records = common.recordCount();
  // Emptying the record first makes the later count of one stand for this drop's question alone.
  platform::clearRecordedMessageBoxes();
  platform::scriptMessageBoxAnswers({platform::IDCANCEL});
  // The drop counts as taken although the answer is Cancel: acceptance does not depend on the
  // reply.
  ASSERT_TRUE(dropFiles(frame.get(), {plan}));
  QTest::qWait(50);
  platform::scriptMessageBoxAnswers({});
  ASSERT_EQ(platform::recordedMessageBoxes().size(), 1u);
  EXPECT_EQ(platform::recordedMessageBoxes().front().text,
            QStringLiteral("Сохранить изменения в Stendor программе?"));
  EXPECT_EQ(common.recordCount(), records);

  // While the project runs nothing is taken.
  frame->runCommand();
  ASSERT_TRUE(frame->isRunning());
  EXPECT_FALSE(dropFiles(frame.get(), {plan}));
  // The same command that started the run stops it.
  frame->runCommand();
}

TEST_F(FrameGuiTest, ARunMinimisesTheRibbonAndHidesThePanesAndStoppingBringsThemBack) {
  ASSERT_TRUE(open(fixture("twins.sdx")));
  showFrame();
  QWidget* ribbon = frame->menuWidget();
  ASSERT_NE(ribbon, nullptr);
  const int fullHeight = ribbon->height();
  // This makes 100 a usable dividing line: a full ribbon is above it, a minimised one below.
  ASSERT_GT(fullHeight, 100);
  // findChild matches object names, so these strings must equal the docks' object names; an
  // unknown one gives null.
  auto dock = [&](const char* title) {
    return frame->findChild<QDockWidget*>(QString::fromUtf8(title));
  };
  // The project pane was closed and the watch pane floated by the user before the run.
  dock("Компоненты в проекте")->hide();
  dock("Окно отладки")->setFloating(true);
  QTest::qWait(50);
  // Taken after the wait, once the hidden and floated panes have settled; the window must keep
  // this rectangle during the run and after it.
  const QRect before = frame->geometry();
  // The saved state is blanked first, so a value found there after the start was written by the
  // run.
  platform::profile::writeString(QString::fromLatin1(platform::profile::kSettingsSection),
                                 QStringLiteral("MDIState"), {});

  frame->runCommand();
  ASSERT_TRUE(frame->isRunning());
  QTest::qWait(100);
  EXPECT_LT(ribbon->height(), 100);
  EXPECT_TRUE(frame->statusBar()->isHidden());
  for (const char* title :
       {"Перечень компонентов ВП", "Настраиваемые свойства", "Компоненты в проекте"})
    EXPECT_TRUE(dock(title)->isHidden()) << title;
  // The watch pane is the one that stays up during a run.
  EXPECT_FALSE(dock("Окно отладки")->isHidden());
  EXPECT_EQ(frame->geometry(), before);
  EXPECT_FALSE(
      platform::profile::getString(QString::fromLatin1(platform::profile::kSettingsSection),
                                   QStringLiteral("MDIState"))
          .isEmpty());

  // A click on a tab shows the panels, so the run button can stop the run; a second hides them.
  auto* tabs = ribbon->findChild<QTabBar*>();
  ASSERT_NE(tabs, nullptr);
  // Each value is what one click should lead to: fullHeight after the first, and 0 standing for
  // minimised, checked as below 100.
  for (int height : {fullHeight, 0}) {
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(0).center());
    QTest::qWait(100);
    if (height)
      EXPECT_EQ(ribbon->height(), height);
    else
      EXPECT_LT(ribbon->height(), 100);
  }

  frame->runCommand();
  ASSERT_FALSE(frame->isRunning());
  QTest::qWait(100);
  EXPECT_EQ(ribbon->height(), fullHeight);
  EXPECT_TRUE(ribbon->isEnabled());
  EXPECT_FALSE(frame->statusBar()->isHidden());
  for (const char* title : {"Перечень компонентов ВП", "Настраиваемые свойства", "Окно отладки"})
    EXPECT_FALSE(dock(title)->isHidden()) << title;
  EXPECT_TRUE(dock("Компоненты в проекте")->isHidden()) << "hidden before the run";
  EXPECT_FALSE(dock("Окно отладки")->isFloating()) << "shown panes come back docked";
  EXPECT_EQ(frame->geometry(), before);
}

TEST_F(FrameGuiTest, TheRunButtonShowsTheBuildImageInCompileModeAndTheTickNeedsAPage) {
  showFrame();
  // The action stays the same object throughout; changing the mode swaps its icon.
  QAction* run = frame->commands().action(platform::kCmdRunStop, frame.get());
  EXPECT_EQ(frame->runButtonImage(), 6);
  // QIcon has no comparison, so the icons are compared as rendered 16-pixel images.
  auto picture = [run] { return run->icon().pixmap(16).toImage(); };
  const QImage runIcon = picture();
  EXPECT_FALSE(run->icon().isNull());
  // The mode is set while no page exists: the image changes from 6 to 13 at once, but the tick
  // waits.
  frame->setCompileMode(true);
  EXPECT_EQ(frame->runButtonImage(), 13);
  EXPECT_NE(picture(), runIcon);
  EXPECT_FALSE(frame->commands().isChecked(platform::kCmdCompileMode)) << "no page: no tick";
  frame->newPage();
  // The mode was kept meanwhile, so the tick appears with the page without being set again.
  EXPECT_TRUE(frame->commands().isChecked(platform::kCmdCompileMode));
  // Executing the command toggles the mode, here from on to off, which brings back image 6 and the
  // first icon.
  ASSERT_TRUE(frame->commands().execute(platform::kCmdCompileMode));
  EXPECT_EQ(frame->runButtonImage(), 6);
  EXPECT_EQ(picture(), runIcon);
}
