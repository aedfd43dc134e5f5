// Placing components as a user does: a double-click on the library, repeated pastes, and the
// title's mark of unsaved edits.

#include <gtest/gtest.h>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>
#include <QWindow>
#include <set>

#include "panes/classview.h"
#include "platform/commandids.h"
#include "project/library.h"
#include "project/projectfixture.h"
#include "views/childframe.h"
#include "views/stendor2view.h"
#include "views/stendor2viewoperate.h"

using namespace project;
using testsupport::WindowProjectTest;

namespace {

// A shown window with a page and a library of the test block for both interfaces.
class PlacementGuiTest : public testsupport::WindowProjectTest {
 protected:
  void SetUp() override {
    WindowProjectTest::SetUp();
    QFile f(libraryFile());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(R"(<Library><Page root="Ввод"><Component name="Блок" ProgID="QOV.TestBlock.1">
        <Property inOperate="True" InDesign="True"/></Component></Page></Library>)");
    f.close();
    frame->loadLibrary();
    ASSERT_EQ(library().count(), 1);
    frame->newPage();
    frame->resize(1400, 900);
    frame->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frame.get()));
    QTest::qWait(50);
    page = frame->activePage();
    ASSERT_NE(page, nullptr);
  }
  void TearDown() override {
    QFile::remove(libraryFile());
    WindowProjectTest::TearDown();
  }
  QString libraryFile() const { return frame->workingFolder() + QStringLiteral("_LibInfo.xml"); }
  // The user double-clicks the block's leaf in the library pane.
  void doubleClickLibraryBlock() {
    QTreeWidget& tree = frame->classView().tree();
    const auto found =
        tree.findItems(QStringLiteral("Блок"), Qt::MatchExactly | Qt::MatchRecursive);
    ASSERT_EQ(found.size(), 1);
    tree.expandAll();
    tree.scrollToItem(found[0]);
    doubleClick(tree, tree.visualItemRect(found[0]).center());
  }
  // Press, release, and the second press the window system reports as a double-click.
  static void doubleClick(QTreeWidget& tree, QPoint at) {
    QTest::mouseClick(tree.viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(tree.viewport(), Qt::LeftButton, {}, at);
    QTest::mouseRelease(tree.viewport(), Qt::LeftButton, {}, at);
  }
  // The title as the window system shows it.
  QString shownTitle() const { return frame->windowHandle()->title(); }

  views::CChildFrame* page = nullptr;
};

}  // namespace

TEST_F(PlacementGuiTest, ADoubleClickOnALibraryLeafPlacesOneBlockAtTheCentreOfTheShownView) {
  for (const bool operatorShown : {true, false}) {
    SCOPED_TRACE(operatorShown ? "operator view" : "design view");
    page->showInterface(operatorShown);
    QTest::qWait(30);
    const int before = common.recordCount();
    doubleClickLibraryBlock();
    // The block and its twin of the other interface; the one shown is the selection.
    ASSERT_EQ(common.recordCount(), before + 2);
    views::CBasic* shown = operatorShown ? static_cast<views::CBasic*>(page->operate())
                                         : static_cast<views::CBasic*>(page->design());
    int inShown = -1;
    for (int i = before; i < common.recordCount(); ++i)
      if (rec(i).hostView == static_cast<project::PageView*>(shown)) inShown = i;
    ASSERT_GE(inShown, 0);
    EXPECT_EQ(common.selection(), std::vector<int>{inShown});
    const QPoint centre(shown->width() / 2, shown->height() / 2);
    const QPointF expected = operatorShown ? QPointF(centre) : page->design()->toWorld(centre);
    EXPECT_NEAR(rec(inShown).rect.left, expected.x(), 10);
    EXPECT_NEAR(rec(inShown).rect.top, expected.y(), 10);
  }
  // Only a leaf places: the group's double-click unfolds it as usual.
  const int before = common.recordCount();
  QTreeWidget& tree = frame->classView().tree();
  QTreeWidgetItem* group =
      tree.findItems(QStringLiteral("Ввод"), Qt::MatchExactly | Qt::MatchRecursive).value(0);
  ASSERT_NE(group, nullptr);
  doubleClick(tree, tree.visualItemRect(group).center());
  EXPECT_EQ(common.recordCount(), before);
  // A running project refuses edits.
  projectState().running = true;
  doubleClickLibraryBlock();
  projectState().running = false;
  EXPECT_EQ(common.recordCount(), before);
}

TEST_F(PlacementGuiTest, RepeatedPastesLandWhereNoneCoversAnother) {
  page->showInterface(true);
  doubleClickLibraryBlock();
  ASSERT_EQ(common.selection().size(), 1u);
  ASSERT_TRUE(frame->commands().execute(platform::kCmdEditCopy));
  for (int paste = 0; paste < 3; ++paste)
    ASSERT_TRUE(frame->commands().execute(platform::kCmdEditPaste));
  std::set<std::pair<int, int>> operatorPlaces, designPlaces;
  for (int i = 0; i < common.recordCount(); ++i) {
    if (rec(i).isLink) continue;
    auto& places = rec(i).isOperatorView ? operatorPlaces : designPlaces;
    places.insert({rec(i).rect.left, rec(i).rect.top});
  }
  EXPECT_EQ(operatorPlaces.size(), 4u);
  EXPECT_EQ(designPlaces.size(), 4u);
}

TEST_F(PlacementGuiTest, TheTitleMarksEditsMadeSinceTheLastSave) {
  QTemporaryDir dir;
  projectState().projectPath = dir.filePath(QStringLiteral("plan.sdx"));
  frame->updateTitle();
  const QString clean = frame->windowTitleText();
  EXPECT_EQ(shownTitle(), clean);

  page->showInterface(true);
  doubleClickLibraryBlock();
  ASSERT_TRUE(QTest::qWaitFor([&] { return shownTitle() == clean + u'*'; }, 2000))
      << shownTitle().toStdString();

  ASSERT_TRUE(frame->commands().execute(platform::kCmdSave));
  ASSERT_TRUE(QFile::exists(projectState().projectPath));
  EXPECT_EQ(shownTitle(), clean);
  // The project still counts as modified for the close question; only the mark went.
  EXPECT_TRUE(projectState().modified);

  // The next edit brings the mark back.
  doubleClickLibraryBlock();
  EXPECT_TRUE(QTest::qWaitFor([&] { return shownTitle() == clean + u'*'; }, 2000))
      << shownTitle().toStdString();
}
