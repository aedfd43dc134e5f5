/*
 * Checks the properties pane from both ends: which rows its grid shows for the selected records or
 * the page, and where an edited value ends up. Components are placed on a real page, selected, and
 * read into the grid with refresh(). An edit is posted by the grid and written by the pane once
 * events are processed. The tests then read back the components, records, page or saved elements.
 * Selection comes before refresh(), and a failed write must show as a recorded message box.
 */
#include "panes/propertieswnd.h"

#include <QFile>
#include <QTemporaryDir>
#include "automation/standarddispids.h"
#include "panes/propertygrid/propertygrid.h"
#include "panes/propertyoptions.h"
#include "placedfixture.h"
#include "platform/commandids.h"
#include "platform/messages.h"
#include "platform/usermessages.h"
#include "project/library.h"
#include "project/pagerecord.h"
#include "project/projectwriter.h"
#include "project/xmlelement.h"
#include "views/colorref.h"

using namespace automation;
using panes::CPropertiesWnd;
using propertygrid::EditorKind;

namespace {

// The pane gets its frame through a function, because the frame is created only in SetUp, after
// the pane member has been built.
class PropertiesTest : public panestest::PageTest {
 protected:
  // The result is negative when the grid has no such row, so a test for >= 0 or < 0 tells whether
  // a property is listed.
  int row(const char* name) const { return pane.grid().find(QString::fromUtf8(name)); }
  // A value as the user enters it: the grid posts the apply, the pane writes.
  void edit(const char* name, const QVariant& value) {
    // Stops this helper only, before a missing row is used as an index; the calling test goes on.
    ASSERT_GE(row(name), 0) << name;
    pane.grid().editValue(row(name), value);
    // Delivers the posted apply. Without it a test would read the components before the pane had
    // written to them.
    QApplication::processEvents();
  }
  float real(int record, int dispid) {
    return static_cast<float>(get(record, dispid, VT_R4).toDouble());
  }
  CPropertiesWnd pane{session, [this] { return frame.get(); }};
};

}  // namespace

TEST_F(PropertiesTest, TwoSelectorsShowTheirOwnPropertiesAndAnEditReachesBothAndTheirTwins) {
  // Record numbers come in pairs, operator twin and design twin. The pane is asked about the
  // former, and the latter show whether an edit reached the other interface.
  const auto [a, aDesign] = selector();
  const auto [b, bDesign] = selector({200, 20});
  const auto [c, cDesign] = selector({400, 20});
  const auto [p, pDesign] = probe();
  select({a});
  pane.refresh(a);
  EXPECT_GE(row("Caption"), 0);  // one selected: the standard properties too
  EXPECT_EQ(pane.grid().item(0).name, QStringLiteral("Общие свойства"));  // not in the library

  // Another type and a twin of the other interface are selected as well: neither is a target.
  select({a, b, p, cDesign});
  pane.refresh(a);
  // With several records selected the standard rows go, while those of the type stay.
  EXPECT_LT(row("Caption"), 0);
  ASSERT_GE(row("Maximum"), 0);
  edit("Maximum", 50.0);
  // Both selectors and their design twins take the new maximum. The third keeps its 100 on both
  // sides, although its design twin was in the selection.
  for (int r : {a, aDesign, b, bDesign}) EXPECT_FLOAT_EQ(real(r, 3), 50.f) << r;
  for (int r : {c, cDesign}) EXPECT_FLOAT_EQ(real(r, 3), 100.f) << r;
  // The records that were no target have dropped out of the selection.
  EXPECT_EQ(common.selection(), (std::vector<int>{a, b}));
  EXPECT_TRUE(session.state().modified);

  // Only the edited value is written: b keeps a step of its own, and a step a changed after
  // the grid read it is not put back.
  ASSERT_FALSE(failed(putProperty(common.record(b).dispatch(), 4, Variant::r4(5.f))));
  // The grid still holds the step it read earlier. Writing all rows back would overwrite the 2
  // here and the 5 of the other selector.
  ASSERT_FALSE(failed(putProperty(common.record(a).dispatch(), 4, Variant::r4(2.f))));
  edit("Maximum", 60.0);
  for (int r : {a, b}) EXPECT_FLOAT_EQ(real(r, 3), 60.f) << r;
  EXPECT_FLOAT_EQ(real(a, 4), 2.f);
  EXPECT_FLOAT_EQ(real(b, 4), 5.f);
}

TEST_F(PropertiesTest, EditorsFollowTypeNameAndHelpString) {
  const auto [p, pDesign] = probe();
  // 2 to the power of 40 does not fit into 32 bits, so the row shows it correctly only if the
  // value stays 64 bits wide all the way.
  putProperty(common.record(p).dispatch(), probe::kTotal, Variant::i8(std::int64_t{1} << 40));
  select({p});
  pane.refresh(p);
  struct Case {
    const char* row;
    EditorKind kind;
    const char* description;
  } cases[] = {
      {"separator", EditorKind::Options, "Разделитель целой и дробной части"},
      {"Note", EditorKind::Text, "Примечание: без списка"},
      {"FileTemplateName", EditorKind::File, "Шаблон"},
      {"DataFiLe", EditorKind::File, "Данные"},
      {"Total", EditorKind::Signed, "Всего"},
      {"Level", EditorKind::Unsigned, "Уровень"},
      {"FillColor", EditorKind::Colour, "Заливка"},
      {"outputport", EditorKind::Options, "Порт"},
      {"pagenametogo", EditorKind::Options, "Страница"},
  };
  // The rows cover both ways to an editor: by type, as with the signed and unsigned numbers, and
  // by name or help text, as with files and option lists. "DataFiLe" shows that the case of the
  // name does not matter.
  for (const Case& c : cases) {
    ASSERT_GE(row(c.row), 0) << c.row;
    EXPECT_EQ(pane.grid().item(row(c.row)).kind, c.kind) << c.row;
    EXPECT_EQ(pane.grid().item(row(c.row)).description, QString::fromUtf8(c.description)) << c.row;
  }
  EXPECT_EQ(pane.grid().item(row("separator")).options,
            (QStringList{QStringLiteral("Запятая"), QStringLiteral("Точка")}));
  EXPECT_EQ(pane.grid().item(row("outputport")).options.front(), QStringLiteral("Нет"));
  // The page list is filled from the session, which has a single page here.
  EXPECT_EQ(pane.grid().item(row("pagenametogo")).options,
            QStringList{session.pages().back().name});
  EXPECT_EQ(pane.grid().item(row("Total")).value, QVariant(qlonglong(1) << 40));
  EXPECT_EQ(pane.grid().item(row("Level")).maximum, 1000u);
  EXPECT_LT(row("ScriptText"), 0);
  EXPECT_LT(row("CaptionVisible"), 0);  // dispid 224 is never listed
  // The own properties go to "Частные свойства", the standard ones (above 100) to the first group.
  EXPECT_EQ(pane.grid().parentOf(row("Note")), 1);
  EXPECT_EQ(pane.grid().parentOf(row("Caption")), 0);
}

TEST_F(PropertiesTest, GeometryOfEachTwinInItsSubGroups) {
  const auto [p, pDesign] = probe();
  select({p});
  pane.refresh(p);
  // Gives the title of the group a row stands in, or an empty string when the row is missing, so a
  // missing row fails the comparison instead of indexing with -1.
  auto groupOf = [&](const char* name) {
    const int r = row(name);
    return r < 0 ? QString() : pane.grid().item(pane.grid().parentOf(r)).name;
  };
  EXPECT_EQ(groupOf("Width"), QStringLiteral("Линейные размеры"));
  EXPECT_EQ(groupOf("Height"), QStringLiteral("Линейные размеры"));
  EXPECT_EQ(groupOf("Left"), QStringLiteral("Координата ЛВ угла"));
  EXPECT_EQ(groupOf("Top"), QStringLiteral("Координата ЛВ угла"));

  // The design twin: no sizes, its corner from the record; Left moves the block, not the component.
  frame->showInterface(false);
  select({pDesign});
  pane.refresh(pDesign);
  EXPECT_LT(row("Width"), 0);
  EXPECT_LT(row("Height"), 0);
  EXPECT_EQ(groupOf("Left"), QStringLiteral("Координата ЛН угла"));
  EXPECT_EQ(groupOf("Top"), QStringLiteral("Координата ЛН угла"));
  // Taken by value: the edit changes the record's rectangle, and a reference would show the new
  // one.
  const project::IntRect before = common.record(pDesign).savedRect();
  const Variant componentLeft = get(pDesign, dispid::Left, VT_UI4);
  edit("Left", qulonglong(300));
  const project::IntRect& after = common.record(pDesign).savedRect();
  EXPECT_EQ(after.left, 300);
  // Moving the left edge carries the right edge along, so the width is kept.
  EXPECT_EQ(after.width(), before.width());
  EXPECT_EQ(common.record(pDesign).rect.left, 300);
  // The component's own Left is compared with the value read before the edit, since only the block
  // around it may move.
  EXPECT_EQ(get(pDesign, dispid::Left, VT_UI4), componentLeft);
}

// The design view's origin is in its middle: a block left of or above it shows its own corner, and
// an edit of another property leaves the block where it is.
TEST_F(PropertiesTest, ADesignTwinLeftOfTheOriginKeepsItsPlaceThroughAnApply) {
  const auto [p, pDesign] = probe();
  frame->showInterface(false);
  // The block is 62 wide and 52 high. Both rectangles of the record are set, because the pane must
  // leave the two of them alone.
  common.record(pDesign).rect = {-200, -150, -138, -98};
  common.setSavedRect(pDesign, common.record(pDesign).rect);
  select({pDesign});
  pane.refresh(pDesign);
  ASSERT_GE(row("Left"), 0);
  // Read as a signed number: the corner lies at negative coordinates.
  EXPECT_EQ(pane.grid().item(row("Left")).value.toLongLong(), -200);
  EXPECT_EQ(pane.grid().item(row("Top")).value.toLongLong(), -150);
  pane.grid().setCurrentItem(row("Left"));  // its editor opens with the value and closes again
  pane.grid().setCurrentItem(row("Note"));
  edit("Note", QStringLiteral("записано"));
  for (const project::IntRect& rect :
       {common.record(pDesign).rect, common.record(pDesign).savedRect()})
    EXPECT_EQ(rect, (project::IntRect{-200, -150, -138, -98}));
  edit("Top", qlonglong(-40));
  // Only the vertical position moves: top -40 plus the height of 52 gives bottom 12.
  EXPECT_EQ(common.record(pDesign).savedRect(), (project::IntRect{-200, -40, -138, 12}));
}

TEST_F(PropertiesTest, AFailingWriteIsReportedAndTheOthersAreStillWritten) {
  const auto [p, pDesign] = probe();
  select({p});
  pane.refresh(p);
  // Changed without processing events, so it still waits to be written when the refused value is
  // entered.
  pane.grid().setValue(row("Note"), QStringLiteral("записано"));
  const size_t boxes = platform::recordedMessageBoxes().size();
  edit("Strict", qlonglong(-5));
  // The value is refused once for each twin, and each refusal gives a box of its own.
  ASSERT_EQ(platform::recordedMessageBoxes().size(), boxes + 2);  // the operator twin and its twin
  EXPECT_EQ(platform::recordedMessageBoxes().back().text,
            QStringLiteral("Свойство не поддерживается: \n\tStrict\n\tТолько положительные"));
  // Both twins received the text, so a refused property does not stop the rest of the apply.
  EXPECT_EQ(get(p, probe::kNote, VT_BSTR).toText(), QStringLiteral("записано"));
  EXPECT_EQ(get(pDesign, probe::kNote, VT_BSTR).toText(), QStringLiteral("записано"));
}

TEST_F(PropertiesTest, TheGridIsBuiltAgainOnlyWhenTheListChanged) {
  const auto [a, aDesign] = selector();
  select({a});
  pane.refresh(a);
  pane.refresh(a);
  // The second refresh found the same values and kept the grid of the first.
  EXPECT_EQ(pane.rebuildCount(), 1);
  edit("Step", 2.0);  // the user's own edit comes back unchanged: the grid stays
  pane.refresh(a);
  EXPECT_EQ(pane.rebuildCount(), 1);
  // A rebuilt grid would have lost the mark of the user's change.
  EXPECT_TRUE(pane.grid().isModified(row("Step")));
  // The selector keeps its value within its new range: the grid shows what it holds.
  edit("Minimum", 45.0);
  // The value lay below the new minimum and the component raised it to 45. The grid takes this
  // over without being built again, as the next count confirms.
  EXPECT_EQ(pane.grid().item(row("Value")).value, QVariant(45.0));
  pane.refresh(a);
  EXPECT_EQ(pane.rebuildCount(), 1);
  // Written past the grid, so the next refresh finds a value the grid does not know and builds it
  // anew.
  putProperty(common.record(a).dispatch(), 2, Variant::r4(-3.f));
  pane.refresh(a);
  EXPECT_EQ(pane.rebuildCount(), 2);
  // After reset() even an unchanged component leads to a new grid.
  pane.reset();
  pane.refresh(a);
  EXPECT_EQ(pane.rebuildCount(), 3);
  (void)aDesign;
}

TEST_F(PropertiesTest, ThePageShowsAndTakesItsFiveProperties) {
  // Record -1 stands for no component, which makes the pane show the page.
  pane.refresh(-1);
  ASSERT_GE(row("Back color"), 0);
  for (const char* name : {"Name", "Grid color", "Visible grid", "Visible on start"})
    EXPECT_GE(row(name), 0) << name;
  edit("Back color", QColor(1, 2, 3));
  edit("Name", QStringLiteral("Насосы"));
  const project::PageRecord& page = session.pages().back();
  EXPECT_EQ(page.backColor, views::toColorRef(QColor(1, 2, 3)));
  EXPECT_EQ(page.name, QStringLiteral("Насосы"));
  // The view must follow the page, not just the stored record.
  EXPECT_EQ(frame->operate()->backgroundColour(), page.backColor);
}

TEST_F(PropertiesTest, DistributingThreeComponentsAcrossTheOperatorView) {
  // At a width of 100 the first two overlap, 0 to 100 and 50 to 150, so distributing has to push
  // them apart.
  const int lefts[] = {0, 50, 200};
  std::vector<int> records;
  for (int left : lefts) {
    const int r = selector().first;
    putProperty(common.record(r).dispatch(), dispid::Width, Variant::ui4(100));
    putProperty(common.record(r).dispatch(), dispid::Left, Variant::ui4(std::uint32_t(left)));
    records.push_back(r);
  }
  select({records[0], records[1], records[2]});
  pane.refresh(records[0]);
  // The command arrives as a message to the pane's window and acts on the current selection.
  platform::sendMessage(pane.handle(), platform::kMsgPropertiesCommand,
                        platform::kCmdDistributeHorizontally, 0);
  // Each starts 101 after the one before, its width of 100 and one more. Even the last one moves,
  // from 200 to 202.
  const std::int32_t expected[] = {0, 101, 202};
  for (size_t i = 0; i < 3; ++i)
    EXPECT_EQ(get(records[i], dispid::Left, VT_UI4).toInt(), expected[i]) << i;
  EXPECT_EQ(common.record(records[1]).rect.left, 101);  // the record follows its component
  platform::sendMessage(pane.handle(), platform::kMsgPropertiesCommand, platform::kCmdAlignRight,
                        0);
  // All widths are equal, so equal right edges mean equal left edges; the three end where the
  // first one stands, at 0.
  for (int r : records) EXPECT_EQ(get(r, dispid::Left, VT_UI4).toInt(), 0);
}

// An option counts only when a semicolon closes it, so "хвост" is dropped. One blank before an
// option is removed and a second one kept. In "a;b:c" the semicolon precedes the colon, so nothing
// after the colon forms a list.
TEST(PropertyOptionsTest, AHelpStringListsItsOptionsOnlyWithColonAndSemicolons) {
  struct Case {
    const char* help;
    bool list;
    const char* label;
    QStringList options;
  } cases[] = {
      {"Разделитель целой и дробной части:Запятая;Точка;",
       true,
       "Разделитель целой и дробной части",
       {QStringLiteral("Запятая"), QStringLiteral("Точка")}},
      {"Тип: Блокнот (.txt); Word;хвост",
       true,
       "Тип",
       {QStringLiteral("Блокнот (.txt)"), QStringLiteral("Word")}},
      {"Метка:  два пробела;", true, "Метка", {QStringLiteral(" два пробела")}},
      {"Примечание: без списка", false, "", {}},
      {"нет двоеточия;", false, "", {}},
      {"a;b:c", false, "", {}},
  };
  for (const Case& c : cases) {
    QString label;
    QStringList options;
    EXPECT_EQ(panes::parseHelpOptions(QString::fromUtf8(c.help), label, options), c.list) << c.help;
    // Without a list the label and options have no expected value, so just the result is checked.
    if (!c.list) continue;
    EXPECT_EQ(label, QString::fromUtf8(c.label)) << c.help;
    EXPECT_EQ(options, c.options) << c.help;
  }
}

TEST_F(PropertiesTest, AGroupBoxTakesItsNameAndColour) {
  frame->showInterface(false);  // group boxes belong to the design interface
  const int box = frame->design()->createGroupBox(platform::Guid::create());
  select({box});
  pane.refresh(box);
  ASSERT_GE(row("GroupName"), 0);
  ASSERT_GE(row("GroupColor"), 0);
  EXPECT_EQ(pane.grid().item(row("GroupColor")).kind, EditorKind::Colour);
  edit("GroupName", QStringLiteral("Насосная"));
  edit("GroupColor", QColor(0, 0, 255));
  // The group's name is kept in the record's caption.
  EXPECT_EQ(common.record(box).caption, QStringLiteral("Насосная"));
  EXPECT_EQ(common.record(box).groupColor, 0xFF0000u);  // blue in the highest byte of a COLORREF
}

TEST_F(PropertiesTest, TheCommonGroupIsTitledWithTheLibraryGroupOfTheType) {
  QTemporaryDir folder;
  QFile f(folder.filePath(QStringLiteral("_LibInfo.xml")));
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(R"(<Library><Page root="Ввод"><Component name="Задатчик" ProgID="QOV.Selector.1">
      <Property inOperate="True" InDesign="True"/></Component></Page></Library>)");
  // Closing writes the buffered text out, so load() below finds the whole file.
  f.close();
  QFile ignore(folder.filePath(QStringLiteral("_IgnoreInfo.inf")));
  ASSERT_TRUE(ignore.open(QIODevice::WriteOnly));
  ignore.close();
  // Replaces the empty library of the fixture. It must happen before the pane is refreshed, since
  // the title takes its group from here.
  project::library().load(folder.path() + u'/', {});
  const auto [a, aDesign] = selector();
  select({a});
  pane.refresh(a);
  EXPECT_EQ(pane.grid().item(0).name, QStringLiteral("Общие свойства (Ввод)"));
}

// An indicator's input gets a group of its own after the properties: a limit entered there
// reaches both twins and their saved elements, a text that is no number is refused and shown
// back, and a second edit keeps the first.
TEST_F(PropertiesTest, AnInputsGroupEditsItsAlarmLimitsAndTheyAreSaved) {
  // The indicator has an input contact, and contact settings belong to the record, not to the
  // component's properties.
  const auto [a, aDesign] = place("QOV.Indicator.1", "{5A1C0003-7D3E-4B8A-9C21-0F5E3A6B7C03}");
  select({a});
  pane.refresh(a);
  const int group = row("Контакт 1 «Вход»");
  ASSERT_GE(group, 0);
  // -1 as parent means a top-level group, beside the property groups and not inside one.
  EXPECT_EQ(pane.grid().parentOf(group), -1);
  // The search starts at the contact's group, so a row of the same name elsewhere in the grid is
  // not taken.
  auto inGroup = [&](const char* name) { return pane.grid().find(QString::fromUtf8(name), group); };
  auto editInGroup = [&](const char* name, const QVariant& value) {
    ASSERT_GE(inGroup(name), 0) << name;
    pane.grid().editValue(inGroup(name), value);
    QApplication::processEvents();
  };
  // A limit that is not set shows as an empty text, not as zero, which would be a valid limit.
  EXPECT_EQ(pane.grid().item(inGroup("Верхняя предупредительная граница")).value.toString(), "");
  EXPECT_EQ(pane.grid().item(inGroup("Тревоги")).value, QVariant(false));

  editInGroup("Тревоги", true);
  // Entered with a decimal comma; the settings below hold the number 80.5.
  editInGroup("Верхняя предупредительная граница", QStringLiteral("80,5"));
  for (int r : {a, aDesign}) {
    const project::ContactSetting s = common.record(r).contactSettings.of(1);
    EXPECT_TRUE(s.alarm.enabled) << r;
    ASSERT_TRUE(s.alarm.high) << r;
    EXPECT_EQ(*s.alarm.high, 80.5) << r;
    // Still unset: entering one limit gives no value to its neighbour.
    EXPECT_FALSE(s.alarm.highHigh) << r;
  }
  EXPECT_TRUE(session.state().modified);

  const size_t boxes = platform::recordedMessageBoxes().size();
  editInGroup("Верхняя аварийная граница", QStringLiteral("много"));
  // A single box: the text is refused before it is written to either twin.
  ASSERT_EQ(platform::recordedMessageBoxes().size(), boxes + 1);
  EXPECT_TRUE(platform::recordedMessageBoxes().back().text.startsWith(
      QStringLiteral("Свойство не поддерживается: \n\tВерхняя аварийная граница")));
  EXPECT_EQ(pane.grid().item(inGroup("Верхняя аварийная граница")).value.toString(), "");
  EXPECT_FALSE(common.record(a).contactSettings.of(1).alarm.highHigh);

  editInGroup("Приоритет", qulonglong(1));
  for (int r : {a, aDesign}) {
    project::XmlElement e(QStringLiteral("Component"));
    ASSERT_TRUE(project::WriteComponentElement(common, e, r, QStringLiteral("{G}")));
    // All settings of the contact go into one child element, separately for each twin.
    ASSERT_EQ(e.children.size(), 1u) << r;
    const project::XmlElement& c = e.children.front();
    EXPECT_EQ(c.name, QStringLiteral("ContactSettings"));
    EXPECT_EQ(c.attribute(QStringLiteral("Contact")), QStringLiteral("1"));
    EXPECT_EQ(c.attribute(QStringLiteral("Alarms")), QStringLiteral("True"));
    // Saved with a decimal point, although it was typed with a comma.
    EXPECT_EQ(c.attribute(QStringLiteral("High")), QStringLiteral("80.5"));
    EXPECT_EQ(c.attribute(QStringLiteral("Priority")), QStringLiteral("1"));
    // isNull() tells a missing attribute from an empty one: the refused limit leaves no trace in
    // the saved element.
    EXPECT_TRUE(c.attribute(QStringLiteral("HighHigh")).isNull());
  }
  // The edited settings are what the grid was built from now: it is not built again.
  const int rebuilds = pane.rebuildCount();
  pane.refresh(a);
  EXPECT_EQ(pane.rebuildCount(), rebuilds);
}
