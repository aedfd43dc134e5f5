/*
 * Checks the library pane against the three registered types that the shared fixture loads: the
 * tree it builds, the icons of the types, the text filter and the start of a drag. The fixture
 * fills the library first and then rebuilds the pane, so each test starts with the full tree.
 * Filter tests either apply the text directly or wait for the pane's own delay. A drag leaves its
 * result in the session, where the tests read it.
 */
#include <QLineEdit>
#include <QTest>

#include "panes/classview.h"
#include "panesfixture.h"
#include "views/render/componenticon.h"

using namespace panes;

namespace {

// The pane is constructed before SetUp runs, so the base must load the library first and rebuild()
// then fills the tree from it.
class ClassViewTest : public testsupport::PanesTest {
 protected:
  void SetUp() override {
    PanesTest::SetUp();
    pane.rebuild();
  }
  CClassView pane{session};
};

}  // namespace

TEST_F(ClassViewTest, TheTreeHasTheBoldRootGroupsAndLeavesWithTheirEntries) {
  // Leading blanks give the depth: none for the root, one for a group, two for a component.
  EXPECT_EQ(texts(pane.tree()),
            (QStringList{QStringLiteral("Компоненты ВП Stendor"), QStringLiteral(" Ввод"),
                         QStringLiteral("  Задатчик"), QStringLiteral(" Вывод"),
                         QStringLiteral("  Индикатор"), QStringLiteral("  Тестовый блок")}));
  EXPECT_TRUE(pane.tree().topLevelItem(0)->font(0).bold());
  const TreeItemData* data = itemData(find(pane.tree(), QStringLiteral("Тестовый блок")));
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(data->kind, QStringLiteral("VI_COMPONENTS"));
  // The index counts through the whole library, not within the group: the block is second in its
  // group but third overall.
  EXPECT_EQ(data->index, 2);
  EXPECT_EQ(find(pane.tree(), QStringLiteral("Тестовый блок"))->toolTip(0),
            QStringLiteral("Помощь"));  // the entry's help text
  // A group carries no item data, which is how it differs from a component.
  EXPECT_EQ(itemData(find(pane.tree(), QStringLiteral("Вывод"))), nullptr);
}

TEST_F(ClassViewTest, IconsComeFromTheModuleOrAreTheDefault) {
  const QImage& fallback = render::defaultComponentIcon();
  ASSERT_FALSE(fallback.isNull());
  EXPECT_NE(render::componentIcon(QStringLiteral("QOV.Selector.1")), fallback);
  EXPECT_NE(render::componentIcon(QStringLiteral("QOV.Selector.1")),
            render::componentIcon(QStringLiteral("QOV.Indicator.1")));
  EXPECT_EQ(render::componentIcon(QStringLiteral("QOV.TestBlock.1")), fallback);  // module has none
  EXPECT_EQ(render::componentIcon(QStringLiteral("QOV.NotInLibrary.1")), fallback);
  // The renderer's copy has the bottom row first.
  const QImage& icon = render::componentIcon(QStringLiteral("QOV.Selector.1"));
  const auto& pixels = render::componentIconPixels(QStringLiteral("QOV.Selector.1"));
  // 32 × 32 pixels of four bytes, 4096 in all.
  ASSERT_EQ(pixels.size(), std::size_t{32 * 32 * 4});
  EXPECT_EQ(std::memcmp(pixels.data(), icon.constScanLine(31), 32 * 4), 0);
}

TEST_F(ClassViewTest, TheFilterKeepsMatchingComponentNamesOnly) {
  // Matching ignores case and looks at component names only: "ИК" is found in "Задатчик" and
  // "Индикатор", but not in "Тестовый блок".
  const struct {
    const char* filter;
    QStringList shown;
  } cases[] = {
      {"ЗАДАТ",
       {QStringLiteral("Компоненты ВП Stendor"), QStringLiteral(" Ввод"),
        QStringLiteral("  Задатчик")}},
      {"ИК",
       {QStringLiteral("Компоненты ВП Stendor"), QStringLiteral(" Ввод"),
        QStringLiteral("  Задатчик"), QStringLiteral(" Вывод"),
        QStringLiteral("  Индикатор")}},  // the block goes, its group stays
      {"вывод", {}},                      // a group name alone keeps nothing
      {"nothing", {}},                    // the root goes too
  };
  for (const auto& c : cases) {
    pane.filterBox().setText(QString::fromUtf8(c.filter));
    // Applied directly, so the cases need not wait for the delay.
    pane.applyFilter();
    EXPECT_EQ(texts(pane.tree()), c.shown) << c.filter;
  }
}

TEST_F(ClassViewTest, TheFilterAppliesHalfASecondAfterTheLastChange) {
  pane.filterBox().setText(QStringLiteral("nothing"));
  EXPECT_EQ(pane.tree().topLevelItemCount(), 1);  // not yet
  QTRY_COMPARE_WITH_TIMEOUT(pane.tree().topLevelItemCount(), 0, 2000);
  pane.filterBox().clear();
  // Six again: the root, two groups and three components.
  QTRY_COMPARE_WITH_TIMEOUT(texts(pane.tree()).size(), 6, 2000);
}

TEST_F(ClassViewTest, OnlyALeafStartsALibraryDrag) {
  EXPECT_FALSE(pane.beginDrag(find(pane.tree(), QStringLiteral("Вывод"))));
  EXPECT_FALSE(pane.beginDrag(pane.tree().topLevelItem(0)));
  EXPECT_FALSE(pane.beginDrag(nullptr));
  // The three refusals above must leave no drag behind in the session.
  EXPECT_FALSE(session.dragFromLibrary().active);
  QTreeWidgetItem* leaf = find(pane.tree(), QStringLiteral("Индикатор"));
  ASSERT_TRUE(pane.beginDrag(leaf));
  const project::LibraryDragState& drag = session.dragFromLibrary();
  EXPECT_TRUE(drag.active);
  EXPECT_EQ(drag.kind, QStringLiteral("VI_COMPONENTS"));
  EXPECT_EQ(drag.entry.progId, QStringLiteral("QOV.Indicator.1"));
  EXPECT_TRUE(drag.entry.inOperate && drag.entry.inDesign);
  EXPECT_EQ(pane.tree().currentItem(), leaf);
}
