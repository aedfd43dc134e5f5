// Undo and redo in the shown main window, judged by the saved project file: every edit undone
// gives back the file as it was saved before it, and redone the file as saved after it.

#include <gtest/gtest.h>
#include <QAction>
#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <functional>
#include <string>

#include "app/pagearea.h"
#include "app/pagetabs.h"
#include "panes/classview.h"
#include "panes/propertieswnd.h"
#include "panes/propertygrid/propertygrid.h"
#include "platform/commandids.h"
#include "platform/messagebox.h"
#include "project/library.h"
#include "project/projectfixture.h"
#include "runtime/linkrules.h"
#include "undo/history.h"
#include "views/childframe.h"
#include "views/contextmenu.h"
#include "views/designglwidget.h"
#include "views/stendor2view.h"
#include "views/stendor2viewoperate.h"

using namespace project;
using testsupport::WindowProjectTest;

namespace {

// Both are command numbers of the frame's command table; run(), undoTip() and the isEnabled()
// checks take them, so the menu path is tested apart from the keys that key() sends.
constexpr int kUndo = platform::kCmdEditUndo, kRedo = platform::kCmdEditRedo;

// The lines where two saved files part, empty when they are the same.
std::string difference(const QByteArray& got, const QByteArray& expected) {
  const QList<QByteArray> a = got.split('\n'), b = expected.split('\n');
  std::string text;
  for (qsizetype i = 0; i < std::max(a.size(), b.size()); ++i) {
    const QByteArray x = i < a.size() ? a[i] : QByteArray("(none)");
    const QByteArray y = i < b.size() ? b[i] : QByteArray("(none)");
    // The lines are compared untrimmed and trimmed just for printing, so a pair that differs in
    // spaces at its ends is still reported, though both halves look alike.
    if (x != y)
      text += "line " + std::to_string(i + 1) + "\n got: " + x.trimmed().toStdString() +
              "\n not: " + y.trimmed().toStdString() + "\n";
  }
  return text;
}

// twins.sdx, saved in a folder of the test's own: records 0, 1 the operator twins of A and B,
// 2, 3, 4 the design twins of A, B and C, 5 a group box; links A → B and A → C.
class UndoGuiTest : public testsupport::WindowProjectTest {
 protected:
  // The order matters: the library file must be on disk before loadLibrary() reads it, the window
  // must be shown and active before key() can give a child the focus, and reopen() comes last
  // because it needs `path` and the frame. A failed ASSERT in here keeps the test body from
  // running.
  void SetUp() override {
    WindowProjectTest::SetUp();
    QFile library(libraryFile());
    ASSERT_TRUE(library.open(QIODevice::WriteOnly));
    // One page with one component, so entry(0) is the block that placeBlock() and the library drop
    // use; the count checked after loading guards that index.
    library.write(R"(<Library><Page root="Ввод"><Component name="Блок" ProgID="QOV.TestBlock.1">
        <Property inOperate="True" InDesign="True"/></Component></Page></Library>)");
    library.close();
    frame->loadLibrary();
    ASSERT_EQ(project::library().count(), 1);
    ASSERT_TRUE(dir.isValid());
    path = dir.filePath(QStringLiteral("undo.sdx"));
    frame->resize(1400, 900);
    frame->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frame.get()));
    frame->activateWindow();
    // A window system may leave the activation request unanswered. After one second the window is
    // made active by hand, since Qt reports a focus widget just for the active window.
    if (!QTest::qWaitForWindowActive(frame.get(), 1000)) QApplication::setActiveWindow(frame.get());
    reopen();
  }
  void TearDown() override {
    // The path is asked of the frame, so the file is removed before the base class's teardown.
    // Left behind, it would be found in the working folder by whatever loads a library from there
    // next.
    QFile::remove(libraryFile());
    WindowProjectTest::TearDown();
  }
  QString libraryFile() const { return frame->workingFolder() + QStringLiteral("_LibInfo.xml"); }

  // The fixture afresh, under the test's own path, its design view shown.
  void reopen() {
    // The project is discarded before its file is replaced. The old file has to be removed as
    // well, because QFile::copy() fails when the target exists.
    frame->discardProject();
    QFile::remove(path);
    ASSERT_TRUE(QFile::copy(fixture("twins.sdx"), path));
    ASSERT_TRUE(open(path));
    // save() reads back from projectPath, so it is set to the test's copy here; a merge moves it
    // later on.
    projectState().projectPath = path;
    frame->pageArea().setCurrentPage(frame->pageArea().pages().front());
    // The page is asked for again, as the pointer from before belonged to the discarded project.
    page = frame->activePage();
    ASSERT_NE(page, nullptr);
    show(false);
  }
  // Showing an interface leaves no step in the history, unlike switchInterface(): the cases that
  // start with show(true) still expect exactly one step, that of their edit. The wait lets the
  // event loop handle what the change of view posted.
  void show(bool operatorInterface) {
    page->showInterface(operatorInterface);
    QTest::qWait(30);
  }
  views::CStendor2View* design() const { return page->design(); }
  views::CStendor2ViewOperate* operate() const { return page->operate(); }

  // What the save command writes, with the project GUID every save renews left out. Without a
  // selection: a single selected component adds its standard properties to the file. Read from
  // where the save went: after a merge, that is the merged file.
  QByteArray save() {
    // The selection is put back after the command, so a save between two edits doesn't change what
    // the next one acts on.
    const std::vector<int> selected = common.selection();
    common.clearSelection();
    frame->commands().refresh();
    EXPECT_TRUE(frame->commands().execute(platform::kCmdSave));
    for (int i : selected) common.select(i);
    QFile file(projectState().projectPath);
    // An ASSERT can't stand in a function that returns a value, so a file that won't open gives an
    // empty array, which the caller's comparison then shows.
    if (!file.open(QIODevice::ReadOnly)) return {};
    QString text = QString::fromUtf8(file.readAll());
    // The pattern stops at the first closing quote, so the attributes after the GUID stay in the
    // comparison. Two saves of one state, with GUIDs "1" and "2", both end up with ProjectGUID=""
    // and compare equal.
    text.replace(QRegularExpression(QStringLiteral("ProjectGUID=\"[^\"]*\"")),
                 QStringLiteral("ProjectGUID=\"\""));
    return text.toUtf8();
  }
  // Returns whether the command ran, which lets a test expect a refusal. The refresh comes first
  // so that execute() meets the current state, and the events are processed so that posted work is
  // done before the result is judged.
  bool run(int command) {
    frame->commands().refresh();
    const bool ran = frame->commands().execute(command);
    QApplication::processEvents();
    return ran;
  }
  // The keys go to the page's OpenGL window, which has the focus after a click on the diagram.
  void key(Qt::Key key, Qt::KeyboardModifiers modifiers) {
    auto* gl = design()->findChild<views::DesignGlWidget*>();
    ASSERT_NE(gl, nullptr);
    if (!frame->isActiveWindow()) QApplication::setActiveWindow(frame.get());
    gl->setFocus();
    QTest::qWait(10);
    ASSERT_EQ(QApplication::focusWidget(), gl);
    frame->commands().refresh();
    QTest::keyClick(gl, key, modifiers);
    QApplication::processEvents();
  }
  // A press on the design twin, a drag by (dx, dy) client pixels, the release.
  void dragBlock(int record, QPoint by) {
    // The press lands on the middle of the block: savedRect() is in the diagram's units and
    // toClient() turns it into the pixels that `by` is given in. Part codes are the record number
    // times 1000 plus the part, so the body of record 4 is 4000. By (120, 80) the mouse passes
    // (60, 40) on its way.
    const IntRect r = rec(record).savedRect();
    const QPoint from =
        design()->toClient((r.left + r.right) / 2.0f, (r.top + r.bottom) / 2.0f).toPoint();
    design()->leftButtonDown(record * 1000, QPointF(from), Qt::NoModifier);
    design()->mouseMoved(QPointF(from + by / 2), Qt::NoModifier);
    design()->mouseMoved(QPointF(from + by), Qt::NoModifier);
    design()->leftButtonUp(QPointF(from + by), record * 1000);
  }
  // Gives the index of the new record, which is the last in the table, or -1 when the table didn't
  // grow. With the design view shown that record is the design twin.
  int placeBlock() {
    const int before = common.recordCount();
    frame->placeAtPageCentre(*project::library().entry(0));
    QApplication::processEvents();
    return common.recordCount() > before ? common.recordCount() - 1 : -1;
  }
  // A copy of the fixture merged in by the merge command's own path (the dialog aside).
  void merge(const char* name) {
    // The merge works on a copy because later saves go into the merged file, and the fixture must
    // stay as it is for the next test.
    const QString other = dir.filePath(QStringLiteral("merged-") + QString::fromLatin1(name));
    QFile::remove(other);
    ASSERT_TRUE(QFile::copy(fixture(name), other));
    // QFile::copy() takes the permissions along, so a copy of a read-only fixture couldn't be
    // saved into without this.
    QFile(other).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    ASSERT_TRUE(frame->mergeProjectFile(other));
  }
  // The tool tip carries the name of the step that the next undo takes back, and is the bare
  // "Отменить" when there is none.
  QString undoTip() {
    frame->commands().refresh();
    return frame->commands().action(kUndo, frame.get())->toolTip();
  }

  // The folder and the files in it go when the fixture object is destroyed.
  QTemporaryDir dir;
  QString path;
  // Not owned. It has to be fetched again after whatever replaces or closes the page: reopen(), a
  // new page, the close button.
  views::CChildFrame* page = nullptr;
};

}  // namespace

// Four saved files, original, placed, moved and deleted, mark the places between three steps.
// Walking down and up the history must meet them again, with the saves themselves adding no step.
TEST_F(UndoGuiTest, PlaceMoveDeleteUndoneThreeTimesSavesTheFileOfBeforeAndRedoneThoseOfAfter) {
  const int links = common.linkCount();
  const QByteArray original = save();
  ASSERT_FALSE(original.isEmpty());

  const int block = placeBlock();
  ASSERT_GE(block, 0);
  ASSERT_FALSE(rec(block).isOperatorView);
  const QByteArray placed = save();
  ASSERT_NE(placed, original);

  dragBlock(block, QPoint(120, 80));
  const QByteArray moved = save();
  ASSERT_NE(moved, placed);
  EXPECT_EQ(undoTip(), QStringLiteral("Отменить: Перемещение"));

  // B with its link from A: the selection deleted with the key.
  common.selectOnly(3);
  key(Qt::Key_Delete, Qt::NoModifier);
  // A deleted component keeps its place in the table without a live control, so the numbers of the
  // other records stay valid after it.
  ASSERT_FALSE(rec(3).hasLiveControl());
  const QByteArray deleted = save();
  ASSERT_NE(deleted, moved);
  EXPECT_EQ(undoTip(), QStringLiteral("Отменить: Удаление"));

  for (int i = 0; i < 3; ++i) key(Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(difference(save(), original), "");
  // With three edits and three undos nothing may be left; a save or a selection that made a step
  // of its own would show here.
  EXPECT_FALSE(frame->commands().isEnabled(kUndo));

  // Redo has two key combinations, Ctrl+Y and Ctrl+Shift+Z. They are mixed on purpose, so both are
  // seen to walk the same history.
  key(Qt::Key_Y, Qt::ControlModifier);
  EXPECT_EQ(difference(save(), placed), "");
  key(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(difference(save(), moved), "");
  key(Qt::Key_Y, Qt::ControlModifier);
  EXPECT_EQ(difference(save(), deleted), "");
  EXPECT_FALSE(frame->commands().isEnabled(kRedo));
  // And back down once more, the deleted links and properties with their component.
  for (int i = 0; i < 3; ++i) key(Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(difference(save(), original), "");
  // The file is not the whole of it: the count is taken from the table in memory, where a link
  // restored twice or not at all would show too.
  EXPECT_EQ(common.linkCount(), links);
}

TEST_F(UndoGuiTest, EveryKindOfEditUndoneGivesTheFileBackAndRedoneGivesItsOwn) {
  panes::CPropertiesWnd* pane = nullptr;
  // `name` labels a failure, and `step` is what the undo tip must say after its prefix. The edits
  // capture by reference and run after reopen(), so `page`, design() and operate() are those of
  // the fresh project.
  const struct {
    const char* name;
    const char* step;
    std::function<void()> edit;
  } cases[] = {
      {"place in the design view", "Размещение", [&] { placeBlock(); }},
      {"place in the operator view", "Размещение",
       [&] {
         show(true);
         placeBlock();
       }},
      {"a library drop in the design view, the block put down elsewhere", "Размещение",
       [&] {
         // The dropped block follows the mouse until the button is let go, so the drop, the move
         // and the release have to come out as one step, a placement and not a move.
         design()->dropLibraryComponent(*project::library().entry(0), QPoint(400, 300));
         design()->mouseMoved(QPointF(480, 360), Qt::NoModifier);
         design()->leftButtonUp(QPointF(480, 360), -1);
       }},
      {"move in the design view", "Перемещение", [&] { dragBlock(4, QPoint(-60, 40)); }},
      {"move in the operator view", "Перемещение",
       [&] {
         show(true);
         common.selectOnly(0);
         // The record's rectangle is in page coordinates; taking off the scroll position gives the
         // point in the view's own pixels.
         const QRect r = QRect(QPoint(rec(0).rect.left, rec(0).rect.top),
                               QPoint(rec(0).rect.right, rec(0).rect.bottom))
                             .translated(-operate()->scrollPosition());
         operate()->leftButtonDown(r.center(), Qt::NoModifier);
         operate()->mouseMoved(r.center() + QPoint(30, 20));
         operate()->leftButtonUp(r.center() + QPoint(30, 20), Qt::NoModifier);
       }},
      {"nudge with the arrow keys", "Перемещение",
       [&] {
         common.selectOnly(4);
         design()->keyPressed(Qt::Key_Left, Qt::NoModifier);
       }},
      {"resize with Shift and an arrow key", "Изменение размера",
       [&] {
         show(true);
         common.selectOnly(1);
         operate()->keyPressed(Qt::Key_Right, Qt::ShiftModifier);
       }},
      {"resize a group box by its edge", "Изменение размера",
       [&] {
         common.selectOnly(5);
         const IntRect g = rec(5).savedRect();
         // The code is 5902, record 5 and its part 902, pressed at the right end of the top edge.
         // The 150 is in diagram units and goes through toClient(), unlike the pixel offsets of
         // dragBlock().
         design()->leftButtonDown(5 * 1000 + 902, design()->toClient(g.right, g.top),
                                  Qt::NoModifier);
         design()->mouseMoved(design()->toClient(g.right + 150, g.top), Qt::NoModifier);
         design()->leftButtonUp(design()->toClient(g.right + 150, g.top), -1);
       }},
      {"widen a block with a double-click", "Изменение размера",
       [&] {
         common.selectOnly(4);
         design()->doubleClicked(4 * 1000);
       }},
      {"delete a component with its links", "Удаление",
       [&] {
         common.selectOnly(2);
         design()->keyPressed(Qt::Key_Delete, Qt::NoModifier);
       }},
      {"delete a group box", "Удаление",
       [&] {
         common.selectOnly(5);
         design()->keyPressed(Qt::Key_Delete, Qt::NoModifier);
       }},
      {"unlink", "Удаление связи",
       [&] {
         // Links are records of the same table as components, so the first finished one is looked
         // for by kind; the loop stops as soon as `link` is set.
         int link = -1;
         for (int i = 0; i < common.recordCount() && link < 0; ++i)
           if (rec(i).isFinishedLink()) link = i;
         common.selectOnly(link);
         design()->keyPressed(Qt::Key_Delete, Qt::NoModifier);
       }},
      {"link C's output to B's input", "Соединение",
       [&] {
         // Two clicks join the ends: 4002 is C's output and 3001 is B's input. The points are left
         // empty, as the codes name what was hit.
         design()->leftButtonDown(4 * 1000 + 2, QPointF(), Qt::NoModifier);
         design()->leftButtonUp(QPointF(), -1);
         design()->leftButtonDown(3 * 1000 + 1, QPointF(), Qt::NoModifier);
         design()->leftButtonUp(QPointF(), -1);
       }},
      {"a property in the properties pane", "Изменение свойств",
       [&] {
         common.selectOnly(4);
         frame->showProperties(4, 0);
         pane = &frame->propertiesPane();
         // The row is looked up by its property name, since its number depends on what else the
         // grid shows.
         const int row = pane->grid().find(QStringLiteral("Caption"));
         ASSERT_GE(row, 0);
         pane->grid().editValue(row, QStringLiteral("Новое имя"));
         QTest::qWait(30);  // the grid posts the apply
       }},
      {"paste", "Вставка",
       [&] {
         // The copy alone is no edit: the one step expected here is the paste.
         common.clearSelection();
         common.select(2);
         common.select(3);
         frame->copySelection();
         frame->pasteIntoActivePage();
       }},
      {"align in the design view", "Выравнивание",
       [&] {
         common.clearSelection();
         common.select(3);
         common.select(4);
         frame->alignSelection(platform::kCmdAlignTop);
       }},
      {"a group box from the page menu", "Размещение",
       [&] {
         common.clearSelection();
         // The menu itself isn't opened, so the point it would have been opened at is set first,
         // for the command to place the box by.
         design()->setMenuPoint(QPoint(300, 300));
         design()->runContextCommand(platform::kCmdGroupComment);
       }},
      {"switch the interface: the twins take the shared properties", "Смена интерфейса",
       [&] { page->switchInterface(); }},
      {"a new page", "Новая страница", [&] { ASSERT_TRUE(run(platform::kCmdNewPage)); }},
      {"the page's name and grid in the properties pane", "Свойства страницы",
       [&] {
         common.clearSelection();
         // With nothing selected and -1 for the record, the pane shows the page's own properties.
         frame->showProperties(-1, 0);
         pane = &frame->propertiesPane();
         const int name = pane->grid().find(QStringLiteral("Name"));
         ASSERT_GE(name, 0);
         pane->grid().editValue(name, QStringLiteral("Переименована"));
         QTest::qWait(30);
       }},
      {"close the first page, its components and their links", "Закрытие страницы",
       [&] {
         // By its tab's close button; the save question, if it comes, is answered No.
         frame->pageArea().setCurrentPage(page);
         // The answer has to be queued before the click, since the question would otherwise wait
         // for a user. It is cleared afterwards, so that an unused No doesn't answer a question in
         // a later case.
         platform::scriptMessageBoxAnswers({platform::IDNO});
         frame->pageArea().tabs()->onCloseClicked();
         platform::scriptMessageBoxAnswers({});
         QApplication::processEvents();
         // processEvents() alone doesn't carry out a deleteLater(), so the closed page's deletion
         // is forced here, before `page` is fetched again for show(false).
         QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
         page = frame->activePage();
         ASSERT_NE(page, nullptr);
       }},
      {"merge a copy of the project", "Объединение", [&] { merge("twins.sdx"); }},
      {"send to the back", "Изменение порядка",
       [&] {
         show(true);
         common.selectOnly(0);
         operate()->runContextCommand(views::kCmdSendToBack);
       }},
  };
  // A case starts from a fresh project, so the history holds its edit alone. Both files are saved
  // with the design view shown, which keeps the view an edit turned to out of the comparison.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    reopen();
    const QByteArray before = save();
    c.edit();
    QApplication::processEvents();
    show(false);
    const QByteArray after = save();
    // Without this check an edit that did nothing would pass, as undoing nothing gives the same
    // file back.
    ASSERT_NE(after, before) << "the edit changed nothing";
    EXPECT_EQ(undoTip(), QStringLiteral("Отменить: ") + QString::fromUtf8(c.step));
    ASSERT_TRUE(run(kUndo));
    EXPECT_EQ(difference(save(), before), "");
    EXPECT_FALSE(frame->commands().isEnabled(kUndo)) << "one edit, one step";
    ASSERT_TRUE(run(kRedo));
    EXPECT_EQ(difference(save(), after), "");
  }
}

// Three steps are walked, a move, the merge and a second move, with the files original, moved,
// after and movedAfter around them. The merge has to restore what lies outside the records too:
// pages, kept links and the project path.
TEST_F(UndoGuiTest, AMergeIsOneStepBetweenTheEditsAroundItAndTakesItsPagesAndKeptLinksAlong) {
  // Two more pages; a page of blocks of a missing module with the links kept for them, and
  // another window height among the project's settings.
  for (const char* merged : {"twopages.sdx", "kept-links.sdx"}) {
    SCOPED_TRACE(merged);
    reopen();
    const QByteArray original = save();
    const QString own = projectState().projectPath;
    const size_t pages = pageTable().size();
    const size_t kept = common.keptLinks().size();
    dragBlock(4, QPoint(50, 0));
    const QByteArray moved = save();
    const int records = common.recordCount();
    merge(merged);
    ASSERT_GT(pageTable().size(), pages);
    // The merge makes the merged file the project's own, so save() reads from there until the
    // merge is undone.
    ASSERT_NE(projectState().projectPath, own);
    const QByteArray after = save();
    dragBlock(4, QPoint(0, 40));
    const QByteArray movedAfter = save();
    EXPECT_EQ(undoTip(), QStringLiteral("Отменить: Перемещение"));

    ASSERT_TRUE(run(kUndo));
    EXPECT_EQ(undoTip(), QStringLiteral("Отменить: Объединение"));
    ASSERT_TRUE(run(kUndo));
    EXPECT_EQ(pageTable().size(), pages);
    EXPECT_EQ(common.recordCount(), records);
    EXPECT_EQ(common.keptLinks().size(), kept);
    // A save goes where it went before: the merged file is not written over with less.
    EXPECT_EQ(projectState().projectPath, own);
    EXPECT_EQ(difference(save(), moved), "");
    ASSERT_TRUE(run(kUndo));
    EXPECT_EQ(difference(save(), original), "");

    // Redone from what was loaded, not from the merged file, which the saves wrote over.
    ASSERT_TRUE(run(kRedo));
    // Two redos, the first move and then the merge, lead from `original` to `after`.
    ASSERT_TRUE(run(kRedo));
    EXPECT_EQ(difference(save(), after), "");
    ASSERT_TRUE(run(kRedo));
    EXPECT_EQ(difference(save(), movedAfter), "");
    EXPECT_FALSE(frame->commands().isEnabled(kRedo));
  }
}

TEST_F(UndoGuiTest, ANewPageAndABlockPlacedOnItComeBackTogether) {
  const QByteArray before = save();
  const size_t pages = pageTable().size();
  ASSERT_TRUE(run(platform::kCmdNewPage));
  page = frame->activePage();
  ASSERT_EQ(pageTable().size(), pages + 1);
  ASSERT_EQ(page, pageTable().back().frame);
  show(false);
  ASSERT_GE(placeBlock(), 0);
  const QByteArray after = save();
  // The block goes first, then the page it stood on. From here on `page` points at a frame that
  // was taken away, so nothing below uses it.
  ASSERT_TRUE(run(kUndo));
  ASSERT_TRUE(run(kUndo));
  EXPECT_EQ(pageTable().size(), pages);
  EXPECT_EQ(difference(save(), before), "");
  // Made again, the page has views of its own: the block goes into them.
  ASSERT_TRUE(run(kRedo));
  ASSERT_TRUE(run(kRedo));
  EXPECT_EQ(difference(save(), after), "");
}

// The view shown is part of the step: undo and redo must turn the page to the matching interface
// as well as restore the properties.
TEST_F(UndoGuiTest, AnUndoneInterfaceSwitchShowsTheInterfaceOfBefore) {
  ASSERT_FALSE(page->isOperatorShown());
  page->switchInterface();
  ASSERT_TRUE(page->isOperatorShown());
  ASSERT_TRUE(run(kUndo));
  EXPECT_FALSE(page->isOperatorShown());
  ASSERT_TRUE(run(kRedo));
  EXPECT_TRUE(page->isOperatorShown());
  // Back again, with the twins as they are now: nothing to copy, no step.
  page->switchInterface();
  page->switchInterface();
  frame->commands().refresh();
  EXPECT_EQ(undoTip(), QStringLiteral("Отменить: Смена интерфейса"));
  // The tip alone would read the same with three switches in the history. That a single undo
  // empties it shows the last two left no step.
  ASSERT_TRUE(run(kUndo));
  EXPECT_FALSE(frame->commands().isEnabled(kUndo));
}

TEST_F(UndoGuiTest, OpeningAndDiscardingClearTheHistoryAndARunRefusesIt) {
  dragBlock(4, QPoint(50, 0));
  ASSERT_TRUE(frame->commands().isEnabled(kUndo));
  reopen();  // the project discarded, the file opened again
  frame->commands().refresh();
  EXPECT_FALSE(frame->commands().isEnabled(kUndo));
  EXPECT_EQ(undoTip(), QStringLiteral("Отменить"));

  dragBlock(4, QPoint(50, 0));
  const IntRect moved = rec(4).rect;
  // The same command starts and stops the run, so the second call below ends it.
  frame->runCommand();
  ASSERT_TRUE(frame->isRunning());
  frame->commands().refresh();
  EXPECT_FALSE(frame->commands().isEnabled(kUndo));
  EXPECT_FALSE(run(kUndo));
  // Called directly, past the command's enabled state: the refusal has to hold in undoEdit()
  // itself. The step survives the run and is undone after it.
  frame->undoEdit();
  EXPECT_EQ(rec(4).rect, moved);
  frame->runCommand();
  ASSERT_FALSE(frame->isRunning());
  EXPECT_TRUE(run(kUndo));
  EXPECT_NE(rec(4).rect, moved);
}

TEST_F(UndoGuiTest, AStepTheTableNoLongerFitsSaysSoAndPutsBackWhatItCan) {
  // The link A → C deleted as a step, then C deleted behind the history's back.
  int link = -1;
  // A link names its ends by GUID, so the link to C is the one whose second host has the GUID of
  // record 4.
  for (int i = 0; i < common.recordCount(); ++i)
    if (rec(i).isFinishedLink() && rec(i).link.secondHostGuid == rec(4).guid()) link = i;
  ASSERT_GE(link, 0);
  common.selectOnly(link);
  design()->keyPressed(Qt::Key_Delete, Qt::NoModifier);
  ASSERT_FALSE(rec(link).isLink);
  common.selectOnly(4);
  // This deletes straight in the table and adds no step, so the next undo is that of the link,
  // whose second end is now gone.
  runtime::DeleteSelection(common);
  // The length is noted so that just the entries written by the undo are searched for the message.
  const size_t journalled = frame->journalEntries().size();
  ASSERT_TRUE(run(kUndo));
  EXPECT_FALSE(rec(link).isLink) << "a link needs both ends";
  bool said = false;
  const auto& entries = frame->journalEntries();
  for (size_t i = journalled; i < entries.size(); ++i)
    said =
        said || entries[i].text.contains(QStringLiteral("«Удаление связи» выполнен не полностью"));
  EXPECT_TRUE(said);
  // The end that is still there must be left alone by the partial undo.
  EXPECT_TRUE(rec(2).hasLiveControl());
}

TEST_F(UndoGuiTest, TheUndoKeysInATextBoxUndoItsTextFirstThenTheProject) {
  dragBlock(4, QPoint(50, 0));
  const IntRect moved = rec(4).rect;
  QLineEdit& filter = frame->classView().filterBox();
  filter.setFocus();
  QTest::qWait(10);
  ASSERT_EQ(QApplication::focusWidget(), &filter);
  QTest::keyClicks(&filter, QStringLiteral("ab"));
  QTest::keyClick(&filter, Qt::Key_Z, Qt::ControlModifier);
  EXPECT_TRUE(filter.text().isEmpty()) << "the box's own typing goes first";
  EXPECT_EQ(rec(4).rect, moved);
  QTest::keyClick(&filter, Qt::Key_Z, Qt::ControlModifier);
  EXPECT_NE(rec(4).rect, moved) << "then the project's move";
  // The box has undone text of its own at this point, yet the redo goes to the project: the block
  // moves again and "ab" doesn't return.
  QTest::keyClick(&filter, Qt::Key_Y, Qt::ControlModifier);
  EXPECT_EQ(rec(4).rect, moved);
  EXPECT_TRUE(filter.text().isEmpty());
}

TEST_F(UndoGuiTest, AHeldArrowKeyIsOneStepAndAnotherSelectionAnother) {
  const QByteArray before = save();
  common.selectOnly(4);
  // Five presses on one selection join into one step. The next press, on B, starts another, so two
  // undos cover six presses.
  for (int i = 0; i < 5; ++i) design()->keyPressed(Qt::Key_Left, Qt::NoModifier);
  const IntRect five = rec(4).rect;
  common.selectOnly(3);
  design()->keyPressed(Qt::Key_Up, Qt::NoModifier);
  ASSERT_TRUE(run(kUndo));  // B's nudge
  EXPECT_EQ(rec(4).rect, five);
  ASSERT_TRUE(run(kUndo));  // all five of C's
  EXPECT_EQ(difference(save(), before), "");
  EXPECT_FALSE(frame->commands().isEnabled(kUndo));
  // A save between two presses keeps them apart.
  common.selectOnly(4);
  design()->keyPressed(Qt::Key_Left, Qt::NoModifier);
  // The save ends the joined step: one undo takes back just the press after it and lands on the
  // saved file, not on the one before both.
  const QByteArray saved = save();
  design()->keyPressed(Qt::Key_Left, Qt::NoModifier);
  ASSERT_TRUE(run(kUndo));
  EXPECT_EQ(difference(save(), saved), "");
}

TEST_F(UndoGuiTest, UndoingBackToTheSavedStateClearsTheModifiedMark) {
  // Sets the place in the history that counts as saved; the mark then follows the distance from
  // it, on with the redo and off with the undo.
  save();
  dragBlock(4, QPoint(50, 0));
  EXPECT_TRUE(frame->hasUnsavedEdits());
  ASSERT_TRUE(run(kUndo));
  EXPECT_FALSE(frame->hasUnsavedEdits());
  ASSERT_TRUE(run(kRedo));
  EXPECT_TRUE(frame->hasUnsavedEdits());
  // An edit the history does not know of keeps the mark.
  ASSERT_TRUE(run(kUndo));
  // Set by hand, as a change outside the history would. The undo returns to the saved place, but
  // that can't account for this change, so the mark must stay.
  projectState().modified = true;
  ASSERT_TRUE(run(kRedo));
  ASSERT_TRUE(run(kUndo));
  EXPECT_TRUE(frame->hasUnsavedEdits());
}

TEST_F(UndoGuiTest, ThePropertiesPaneShowsNothingOfAComponentThatWent) {
  panes::CPropertiesWnd& pane = frame->propertiesPane();
  // The pane shows the first selected component again, or nothing of one: the rows of a record
  // that went would take edits for nothing.
  auto showsWhatIsThere = [&]() -> std::string {
    QApplication::processEvents();
    // Returns an empty text when the pane is in order and otherwise what is wrong, such as "Left
    // 120, not 80". A pane with no rows or no component passes.
    if (pane.grid().itemCount() == 0 || pane.shownProgId().isEmpty()) return "";
    const auto& selection = common.selection();
    if (selection.empty()) return "the rows of a component with nothing selected";
    const int left = pane.grid().find(QStringLiteral("Left"));
    if (left < 0) return "";
    const int shown = pane.grid().item(left).value.toInt();
    // The Left value tells which record the rows belong to: it must be that of the first selected
    // one.
    const int wanted = rec(selection.front()).rect.left;
    return shown == wanted ? ""
                           : "Left " + std::to_string(shown) + ", not " + std::to_string(wanted);
  };
  const struct {
    const char* name;
    std::function<void()> edit;
  } cases[] = {
      {"delete with the key in the design view",
       [&] {
         common.selectOnly(4);
         frame->showProperties(4, 0);
         design()->keyPressed(Qt::Key_Delete, Qt::NoModifier);
       }},
      {"delete from the operator view's menu",
       [&] {
         show(true);
         common.selectOnly(0);
         frame->showProperties(0, 0);
         operate()->runContextCommand(views::kCmdDelete);
       }},
      {"undo a placement",
       [&] {
         const int placed = placeBlock();
         frame->showProperties(placed, 0);
         ASSERT_TRUE(run(kUndo));
       }},
      {"undo a paste, the copied components selected before it",
       [&] {
         common.clearSelection();
         common.select(2);
         common.select(3);
         frame->copySelection();
         frame->pasteIntoActivePage();
         // After the paste the copies are selected, so the pane shows a record that the undo then
         // removes; it has to move off it by itself.
         frame->showProperties(common.selection().front(), 0);
         ASSERT_TRUE(run(kUndo));
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    reopen();
    c.edit();
    EXPECT_EQ(showsWhatIsThere(), "");
  }
}
