/*
 * Drives the property grid as a user would: it opens in-place editors, changes what they hold and
 * checks the value each row ends up with and which rows are reported. openEditor makes a row
 * current and looks for the editor widget inside the tree; closeEditor moves to row 0, which
 * commits the edit. The tests therefore add a group first and edit only rows added after it. The
 * first test calls parseValue alone, without a grid.
 */
#include <gtest/gtest.h>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QSpinBox>
#include <QTreeWidget>
#include <limits>

#include "panes/propertygrid/colourbutton.h"
#include "panes/propertygrid/propertygrid.h"

using namespace propertygrid;

namespace {

// The lower bound is signed and the upper one unsigned, so that one spec can hold both INT64_MIN
// and UINT64_MAX. Kinds without a range leave both at 0: the Real cases below still accept 1e3.
ItemSpec itemSpec(EditorKind kind, const char* name, QVariant value, std::int64_t minimum = 0,
                  std::uint64_t maximum = 0) {
  ItemSpec s;
  s.kind = kind, s.name = QString::fromUtf8(name), s.value = std::move(value);
  s.minimum = minimum, s.maximum = maximum;
  return s;
}

// The in-place editor the grid opens for a row.
template <class W>
W* openEditor(PropertyGrid& grid, int row) {
  // Item views parent their editors to the viewport, hence the search there. The result is null if
  // the row opened no editor of type W, so callers assert on it before use.
  grid.setCurrentItem(row);
  QApplication::processEvents();
  return grid.tree()->viewport()->findChild<W*>();
}

void closeEditor(PropertyGrid& grid) {
  // Moving on commits the open editor, as the user does by clicking another row.
  grid.setCurrentItem(0);
  // processEvents alone may leave a deferred delete pending. The old editor would then still be a
  // child of the viewport, and the next openEditor for the same widget type could return it.
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);  // the closed editor goes
}

}  // namespace

// The cases sit on both sides of a limit: 32767 fits a short and 32768 does not. Rejected cases
// carry an empty value, which is not compared.
TEST(PropertyGridTest, TypedTextIsTakenOnlyWithinTheKindsRange) {
  struct Case {
    ItemSpec itemSpec;
    const char* text;
    bool accepted;
    QVariant value;
  } cases[] = {
      {itemSpec(EditorKind::Signed, "short", 0LL, INT16_MIN, INT16_MAX), "32767", true, 32767LL},
      {itemSpec(EditorKind::Signed, "short", 0LL, INT16_MIN, INT16_MAX), "32768", false, {}},
      {itemSpec(EditorKind::Signed, "short", 0LL, INT16_MIN, INT16_MAX), "-32768", true, -32768LL},
      {itemSpec(EditorKind::Signed, "long long", 0LL, INT64_MIN, INT64_MAX), "-9223372036854775808",
       true, qlonglong(INT64_MIN)},
      {itemSpec(EditorKind::Unsigned, "word", 0ULL, 0, 1000), "1001", false, {}},
      {itemSpec(EditorKind::Unsigned, "uint", 0ULL, 0, UINT32_MAX), "-1", false, {}},
      {itemSpec(EditorKind::Unsigned, "ull", 0ULL, 0, UINT64_MAX), "18446744073709551615", true,
       qulonglong(UINT64_MAX)},
      {itemSpec(EditorKind::Real, "real", 0.0), "1e3", true, 1000.0},
      {itemSpec(EditorKind::Real, "real", 0.0), "abc", false, {}},
  };
  for (const Case& c : cases) {
    QVariant value;
    EXPECT_EQ(parseValue(c.itemSpec, QString::fromLatin1(c.text), value), c.accepted) << c.text;
    if (c.accepted) {
      EXPECT_EQ(value, c.value) << c.text;
    }
  }
  // For a list, only a text found among the options is accepted; the third word here is not one of
  // them.
  ItemSpec options = itemSpec(EditorKind::Options, "list", QStringLiteral("Точка"));
  options.options = {QStringLiteral("Запятая"), QStringLiteral("Точка")};
  QVariant picked;
  EXPECT_FALSE(parseValue(options, QStringLiteral("Двоеточие"), picked));
}

TEST(PropertyGridTest, AnEditorHandsOverValidValuesOnceAndMarksThemInBold) {
  PropertyGrid grid;
  grid.resize(300, 400);
  grid.show();
  const int group = grid.addItem(itemSpec(EditorKind::Group, "Группа", {}));
  const int sub = grid.addItem(itemSpec(EditorKind::Group, "Размеры", {}), group);
  const int count =
      grid.addItem(itemSpec(EditorKind::Signed, "Count", 5LL, INT16_MIN, INT16_MAX), sub);
  ItemSpec level = itemSpec(EditorKind::Unsigned, "Level", 3ULL, 0, 1000);
  // With spin set, the row opens a QSpinBox; Count, without it, opens a QLineEdit.
  level.spin = true;
  const int spin = grid.addItem(level, group);
  // childrenOf gives direct children only, in the order added, so Count is absent, while find also
  // reaches rows nested deeper.
  EXPECT_EQ(grid.childrenOf(group), (std::vector<int>{sub, spin}));
  EXPECT_EQ(grid.find(QStringLiteral("Count"), group), count);
  EXPECT_TRUE(grid.isExpanded(sub));

  std::vector<int> changed;
  grid.setOnValueChanged([&](int row) { changed.push_back(row); });
  auto* line = openEditor<QLineEdit>(grid, count);
  ASSERT_NE(line, nullptr);
  line->setText(QStringLiteral("40000"));  // beyond a short: the row keeps its value
  closeEditor(grid);
  EXPECT_EQ(grid.item(count).value, QVariant(5LL));
  EXPECT_TRUE(changed.empty());
  EXPECT_FALSE(grid.isModified(count));

  line = openEditor<QLineEdit>(grid, count);
  ASSERT_NE(line, nullptr);
  line->setText(QStringLiteral("-12"));
  closeEditor(grid);
  EXPECT_EQ(grid.item(count).value, QVariant(-12LL));
  // One entry in all: the refused 40000 reported nothing, and -12 was reported once.
  EXPECT_EQ(changed, (std::vector<int>{count}));
  EXPECT_TRUE(grid.isModified(count));
  EXPECT_TRUE(grid.tree()->currentItem() != nullptr);

  auto* box = openEditor<QSpinBox>(grid, spin);
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->maximum(), 1000);
  EXPECT_TRUE(grid.descriptionText().contains(QStringLiteral("Level")));
}

TEST(PropertyGridTest, ListsAndColoursChooseWithoutTyping) {
  PropertyGrid grid;
  grid.resize(300, 400);
  grid.show();
  const int group = grid.addItem(itemSpec(EditorKind::Group, "Группа", {}));
  ItemSpec list = itemSpec(EditorKind::Options, "Separator", QStringLiteral("Запятая"));
  list.options = {QStringLiteral("Запятая"), QStringLiteral("Точка")};
  const int options = grid.addItem(list, group);
  const int colour = grid.addItem(itemSpec(EditorKind::Colour, "Back", QColor(Qt::white)), group);
  std::vector<int> changed;
  grid.setOnValueChanged([&](int row) { changed.push_back(row); });

  auto* combo = openEditor<QComboBox>(grid, options);
  ASSERT_NE(combo, nullptr);
  EXPECT_FALSE(combo->isEditable());
  // Setting the index from code does not emit activated, which Qt keeps for user choices, so the
  // test emits it itself.
  combo->setCurrentIndex(1);
  emit combo->activated(1);  // a pick is handed over at once
  QApplication::processEvents();
  EXPECT_EQ(grid.item(options).value, QVariant(QStringLiteral("Точка")));

  // A fixed colour stands in for the modal dialog, which would otherwise block the test.
  ColourButton::setDialog([](const QColor&, QWidget*) { return QColor(10, 20, 30); });
  auto* button = openEditor<ColourButton>(grid, colour);
  ASSERT_NE(button, nullptr);
  QAction* more = button->menu()->actions().back();
  EXPECT_EQ(more->text(), QStringLiteral("Другие цвета..."));
  more->trigger();
  QApplication::processEvents();
  EXPECT_EQ(grid.item(colour).value.value<QColor>(), QColor(10, 20, 30));
  // Opening the colour row closed the combo box, yet the list row appears once: closing does not
  // report the pick again.
  EXPECT_EQ(changed, (std::vector<int>{options, colour}));
}
