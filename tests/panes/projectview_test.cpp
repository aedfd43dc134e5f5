/*
 * Checks the project pane, which lists the components placed on the pages below their library
 * types. Components are placed through the frame's two views, the records get captions, and the
 * pane is then rebuilt from the library pane's full tree. That tree has to exist first, so the
 * fixture rebuilds the library pane before anything else. In the other direction, choosing a node
 * must select its record and switch the frame to the interface that record belongs to.
 */
#include "panes/projectview.h"
#include <QLineEdit>

#include "panes/classview.h"
#include "panesfixture.h"
#include "project/common.h"
#include "runtime/linkrules.h"
#include "views/stendor2view.h"
#include "views/stendor2viewoperate.h"

using namespace panes;

namespace {

class ProjectViewTest : public testsupport::PanesTest {
 protected:
  void SetUp() override {
    PanesTest::SetUp();
    library.rebuild();
  }
  const project::LibraryEntry& entry(const char* progId) {
    return *project::library().findByProgId(QString::fromLatin1(progId));
  }
  project::CCommon& common = session.common();
  CClassView library{session};
  CProjectView pane{session};
};

}  // namespace

TEST_F(ProjectViewTest, ListsEveryTwinBelowItsTypeAndDropsWhatTheProjectLacks) {
  // Two selectors with both twins, a block with a design twin only, a group box (no control).
  frame->operate()->placeComponent(entry("QOV.Selector.1"), QPoint(10, 10));
  // Placing from the operator view makes two records, the operator twin and then the design twin,
  // so the two selectors take records 0 to 3.
  frame->operate()->placeComponent(entry("QOV.Selector.1"), QPoint(200, 10));
  const int block = frame->design()->placeComponent(entry("QOV.TestBlock.1"), QPoint(300, 300));
  ASSERT_GE(block, 0);
  frame->design()->createGroupBox(platform::Guid::create());
  // The captions are out of order and one occurs twice: the nodes come out sorted, and equal
  // captions stay separate nodes.
  common.record(0).caption = QStringLiteral("b");
  common.record(1).caption = QStringLiteral("b");
  common.record(2).caption = QStringLiteral("a");
  common.record(3).caption = QStringLiteral("c");
  common.record(block).caption = QStringLiteral("блок");
  pane.rebuild(library.fullTree());
  EXPECT_EQ(
      texts(pane.tree()),
      (QStringList{QStringLiteral("Компоненты ВП Stendor"), QStringLiteral(" Ввод"),
                   QStringLiteral("  Задатчик"), QStringLiteral("   a"), QStringLiteral("   b"),
                   QStringLiteral("   b"), QStringLiteral("   c"), QStringLiteral(" Вывод"),
                   QStringLiteral("  Тестовый блок"), QStringLiteral("   блок")}));
  const TreeItemData* data = itemData(find(pane.tree(), QStringLiteral("блок")));
  ASSERT_NE(data, nullptr);
  // Under a type, index is the record number, not the place in the library.
  EXPECT_EQ(data->index, block);

  // Deleting the block takes its type and its group away.
  common.selectOnly(block);
  runtime::DeleteSelection(common);
  pane.rebuild(library.fullTree());
  // Left are the root, one group, one type and the four selector twins.
  EXPECT_EQ(texts(pane.tree()).size(), 7);
  EXPECT_EQ(find(pane.tree(), QStringLiteral("Вывод")), nullptr);

  // The pane's own filter.
  pane.filterBox().setText(QStringLiteral("C"));
  pane.applyFilter();
  EXPECT_EQ(texts(pane.tree()),
            (QStringList{QStringLiteral("Компоненты ВП Stendor"), QStringLiteral(" Ввод"),
                         QStringLiteral("  Задатчик"), QStringLiteral("   c")}));
}

TEST_F(ProjectViewTest, SelectingATwinShowsItInItsInterface) {
  const int op = frame->operate()->placeComponent(entry("QOV.Selector.1"), QPoint(10, 10));
  // The design twin is added directly after its operator twin.
  const int design = op + 1;
  common.record(op).caption = QStringLiteral("operator");
  common.record(design).caption = QStringLiteral("design");
  pane.rebuild(library.fullTree());
  // Starting from the design interface, the first choice has to switch the view, not merely leave
  // it as it was.
  frame->showInterface(false);
  pane.tree().setCurrentItem(find(pane.tree(), QStringLiteral("operator")));
  EXPECT_TRUE(frame->isOperatorShown());
  EXPECT_EQ(common.selection(), std::vector<int>{op});
  pane.tree().setCurrentItem(find(pane.tree(), QStringLiteral("design")));
  EXPECT_FALSE(frame->isOperatorShown());
  EXPECT_EQ(common.selection(), std::vector<int>{design});
  // A type node is no component: nothing changes.
  pane.tree().setCurrentItem(find(pane.tree(), QStringLiteral("Задатчик")));
  EXPECT_EQ(common.selection(), std::vector<int>{design});
}
