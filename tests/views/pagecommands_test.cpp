// The page views' context menus and commands, interface switching and the components with editors
// of their own, through real views and the test module's components.

#include <QFile>
#include <QTest>

#include "pagecommandsfixture.h"
#include "platform/commandids.h"
#include "platform/messages.h"
#include "platform/usermessages.h"
#include "platform/widgets/windowops.h"
#include "runtime/serverlists.h"
#include "views/framehooks.h"

using namespace testsupport;
using views::CChildFrame;

namespace {

// Adds a component library and frame hooks to the page fixture. Both are shared by the whole
// program, so TearDown has to put them back.
class PageMenusTest : public PageCommandsTest {
 protected:
  void TearDown() override {
    // The hooks are global; a submenu installed by one test would otherwise show up in the menus
    // of the next.
    views::setFrameHooks({});
    // An empty folder: no library for the next test.
    QTemporaryDir empty;
    project::library().load(empty.path() + u'/', {});
    // The server lists outlive a test's records as well, and a leftover filter would shift the
    // bases of later ones.
    runtime::ClearServerLists();
    PageCommandsTest::TearDown();
  }
  // Group "Ввод" with the test block for both interfaces (entry 0), group "Схема" with a filter
  // for the block diagram only (entry 1).
  void loadLibrary() {
    QFile f(libraryFolder.filePath(QStringLiteral("_LibInfo.xml")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(R"(<Library><Page root="Ввод"><Component name="Блок" ProgID="QOV.TestBlock.1">
        <Property inOperate="True" InDesign="True"/></Component></Page>
        <Page root="Схема"><Component name="Фильтр" ProgID="QOV.Filter.1">
        <Property inOperate="False" InDesign="True"/></Component></Page></Library>)");
    f.close();
    // Opening it for writing is enough to create the empty file; the temporary QFile closes it at
    // once.
    QFile(libraryFolder.filePath(QStringLiteral("_IgnoreInfo.inf"))).open(QIODevice::WriteOnly);
    project::library().load(libraryFolder.path() + u'/', {});
    // The order in the file gives the entry numbers, and the place commands are built from them:
    // kCmdPlaceFirst plus 0 for the block, plus 1 for the filter.
    ASSERT_EQ(project::library().count(), 2);
  }
  // Keeps the order given, which matters where a test compares the selection as a vector.
  void select(std::initializer_list<int> records) {
    common.clearSelection();
    for (int r : records) common.select(r);
  }
  QTemporaryDir libraryFolder;
};

}  // namespace

TEST_F(PageMenusTest, TheComponentMenuOffersWhatTheSelectionAllows) {
  // placeBoth returns the operator twin first, then the design twin.
  const auto [op, design] = placeBoth("QOV.TestBlock.1");
  const int designOnly =
      frame->design()->placeComponent(entryFor("QOV.TestBlock.1", false, true), QPoint(400, 300));
  const int group = frame->design()->createGroupBox(platform::Guid::create());
  // The expected text lists command ids, with a bar for a separator, brackets around a named
  // submenu and a trailing minus for a greyed item.
  const struct {
    const char* name;
    bool operatorView;
    std::vector<int> selection;
    bool watched;
    const char* expected;
  } cases[] = {
      {"design twin", false, {design}, false, "1025 1026 1041 | 1031 | 1036 | 1038"},
      {"operator twin",
       true,
       {op},
       false,
       "1025 1026 1041 | [Порядок: 1027 1033] | 1031 | 1036 | 1038"},
      {"watched", false, {design}, true, "1025 1026 1042 | 1031 | 1036 | 1038"},
      {"no twin", false, {designOnly}, false, "1025 1026 1041 | 1036 | 1038"},
      {"two selected", false, {design, designOnly}, false, "1025 1026 1041 | 1036 | 1038"},
      {"group box", false, {group}, false, "1025 1026 | 1036 | 1038"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    common.clearSelection();
    for (int r : c.selection) common.select(r);
    // Written in every case, so the design twin marked as watched is plain again by the time "two
    // selected" uses it.
    common.record(c.selection.front()).isDebug = c.watched ? 1 : 0;
    const views::CBasic& view = c.operatorView ? static_cast<views::CBasic&>(*frame->operate())
                                               : static_cast<views::CBasic&>(*frame->design());
    EXPECT_EQ(describe(views::componentMenu(view)), QString::fromUtf8(c.expected));
  }
  // The twin search is greyed when the twin has lost its window.
  select({design});
  // The record and its twin remain, only the window is gone. The item is then greyed, whereas a
  // component without a twin does not get it at all.
  common.record(op).control->destroy();
  EXPECT_EQ(describe(views::componentMenu(*frame->design())),
            QStringLiteral("1025 1026 1041 | 1031- | 1036 | 1038"));
}

TEST_F(PageMenusTest, ThePageMenuListsTheFramesPageCommandsThePlaceableTypesAndThePages) {
  loadLibrary();
  views::FrameHooks hooks;
  // Stands in for the main frame, which supplies these page commands through the hook.
  hooks.pageSubmenu = [] {
    views::Menu m;
    for (int id : {platform::kCmdNewPage, platform::kCmdSwitchInterface, platform::kCmdSelectAll}) {
      views::MenuItem i;
      i.command = id;
      m.push_back(i);
    }
    return m;
  };
  views::setFrameHooks(hooks);
  EXPECT_EQ(
      describe(views::pageMenu(*frame->design())),
      QStringLiteral(
          "32772 57642 32776 32787 | 57634 32827 | [Ввод: 1224] [Схема: 1225] [Страницы: 1524]"));
  // The filter has no operator twin, so its whole group is left out here instead of appearing
  // empty. The block keeps its number 1224 in both views.
  EXPECT_EQ(describe(views::pageMenu(*frame->operate())),
            QStringLiteral("32772 57642 32776 | 57634 32827 | [Ввод: 1224] [Страницы: 1524]"));
  // While the project runs, the types to place and the list of pages disappear and the plain
  // commands stay.
  session.state().running = true;
  EXPECT_EQ(describe(views::pageMenu(*frame->design())),
            QStringLiteral("32772 57642 32776 32787 | 57634 32827 |"));
  // A running standalone program shows no menu at all; a running editor its page menu.
  frame->operate()->openContextMenu(QPoint(10, 10));
  EXPECT_EQ(shownMenus.size(), 1u);
  session.state().standaloneMode = true;
  frame->operate()->openContextMenu(QPoint(10, 10));
  // Still 1: the second call showed nothing. The running editor's menu above is the one counted.
  EXPECT_EQ(shownMenus.size(), 1u);
}

TEST_F(PageMenusTest, ARightClickInTheDesignViewSelectsAsTheUserExpects) {
  const auto [op, a] = placeBoth("QOV.TestBlock.1");
  const auto [op2, b] = placeBoth("QOV.TestBlock.1");
  const int group = frame->design()->createGroupBox(platform::Guid::create());
  views::CStendor2View& design = *frame->design();
  select({a});
  // The hit code selects the block, while the point only says where the menu opens.
  design.rightButtonDown(b * 1000, QPoint(5, 5));  // an unselected block: only it
  EXPECT_EQ(common.selection(), std::vector<int>{b});
  EXPECT_EQ(describe(shownMenus.back()).left(4), QStringLiteral("1025"));
  select({a, b});
  // A contact belongs to its block, b * 1000 + 1 still meaning b. As b is already selected, the
  // selection of two survives and the menu applies to both.
  design.rightButtonDown(b * 1000 + 1, QPoint(5, 5));  // on a contact of a selected block
  EXPECT_EQ(common.selection(), (std::vector<int>{a, b}));
  design.rightButtonDown(group * 1000, QPoint(5, 5));  // group boxes are not selected so
  EXPECT_EQ(common.selection(), (std::vector<int>{a, b}));
  // The bare page drops the selection before the menu is built, so the page menu appears instead
  // of the component menu.
  design.rightButtonDown(-1, QPoint(5, 5));  // the bare page: the page menu
  EXPECT_TRUE(common.selection().empty());
  EXPECT_EQ(describe(shownMenus.back()).left(5), QStringLiteral("32776"));
  // The point is remembered because commands chosen from the menu place things there.
  EXPECT_EQ(design.menuPoint(), QPoint(5, 5));
  (void)op, (void)op2;
}

TEST_F(PageMenusTest, PlacingFromThePageMenuRoundsTheClickPointToTen) {
  loadLibrary();
  // `pick` is the command the fixture chooses from the next menu in place of a user, so opening
  // the menu also carries out the placement.
  pick = views::kCmdPlaceFirst;  // "Блок"
  frame->operate()->openContextMenu(QPoint(123, 457));
  ASSERT_EQ(common.recordCount(), 2);
  // The twin is looked up, not assumed to be the first record. Its position goes to the nearest
  // ten: 123 to 120 and 457 to 460.
  const int placed = common.record(0).isOperatorView ? 0 : 1;
  EXPECT_EQ(common.record(placed).rect.left, 120);
  EXPECT_EQ(common.record(placed).rect.top, 460);
  // A design-only type is refused by the operator view.
  pick = views::kCmdPlaceFirst + 1;
  frame->operate()->openContextMenu(QPoint(10, 10));
  EXPECT_EQ(common.recordCount(), 2);
  // The requests to show the properties are posted, not sent, so they arrive only once the queue
  // is processed.
  processPosted();
  EXPECT_GE(mainFrame.count(platform::kMsgShowProperties), 2);
}

TEST_F(PageMenusTest, StackingOrderAtTheExtremesChangesNothingButStillRestacks) {
  const int a = placeBoth("QOV.TestBlock.1").first;
  const int b = placeBoth("QOV.TestBlock.1").first;
  const int c = placeBoth("QOV.TestBlock.1").first;
  // Fixed starting indices, because the cases below build on each other's results.
  common.record(a).sortIndex = 0, common.record(b).sortIndex = 1, common.record(c).sortIndex = 2;
  // c is on top with 2 already and keeps it; a goes one above it, to 3; b goes to -1, and sending
  // it back a second time leaves it there.
  for (auto [record, command, expected] :
       {std::tuple{c, views::kCmdBringToFront, 2}, std::tuple{a, views::kCmdBringToFront, 3},
        std::tuple{b, views::kCmdSendToBack, -1}, std::tuple{b, views::kCmdSendToBack, -1}}) {
    select({record});
    mainFrame.messages.clear();
    frame->operate()->runContextCommand(command);
    processPosted();
    EXPECT_EQ(common.record(record).sortIndex, expected) << record << " " << command;
    // One message per command, also where the index did not change. The list is cleared before
    // each command so that they can be counted singly.
    EXPECT_EQ(mainFrame.count(platform::kMsgZOrderChanged), 1);
  }
}

TEST_F(PageMenusTest, AGroupCommentIsA200By100BoxAroundThePointOfTheMenu) {
  views::CStendor2View& design = *frame->design();
  // With this pan the client centre is world (100, -40). A box of 200 × 100 around it reaches from
  // 0 to 200 and from -90 to 10.
  design.setPan(100, 40);
  design.setMenuPoint(QPoint(design.width() / 2, design.height() / 2));
  design.runContextCommand(platform::kCmdGroupComment);
  ASSERT_EQ(common.recordCount(), 1);
  const project::ComponentRecord& g = common.record(0);
  EXPECT_TRUE(g.isGroupBox());
  EXPECT_EQ(g.caption, QStringLiteral("Компонентформирование"));
  EXPECT_EQ(g.groupColor, 3988700u);
  EXPECT_EQ(g.rect, (project::IntRect{0, -90, 200, 10}));  // around world (100, −40)
  EXPECT_EQ(g.sortIndex, 0);
  EXPECT_FALSE(g.selected);
  // The request to rebuild the project pane is posted as well, so it has to be delivered before it
  // can be counted.
  processPosted();
  EXPECT_EQ(mainFrame.count(platform::kMsgRebuildProjectPane), 1);
}

TEST_F(PageMenusTest, SwitchingInterfacesGivesEachViewItsOwnSelectionBack) {
  const auto [opA, a] = placeBoth("QOV.TestBlock.1");
  const auto [opB, b] = placeBoth("QOV.TestBlock.1");
  // Selected in the design view. The switch stores it for that view and starts the operator view
  // with nothing selected.
  select({a});
  frame->switchInterface();
  EXPECT_TRUE(frame->isOperatorShown());
  EXPECT_EQ(frame->interfaceText(), QStringLiteral("operate"));
  EXPECT_EQ(CChildFrame::currentPage(), frame.get());
  EXPECT_TRUE(common.selection().empty());
  // The flag in the record has to go with the list, or the block would still count as selected
  // while its view is hidden.
  EXPECT_FALSE(common.record(a).selected);
  select({opB});
  frame->switchInterface();
  EXPECT_EQ(frame->interfaceText(), QStringLiteral("design"));
  EXPECT_EQ(common.selection(), std::vector<int>{a});
  EXPECT_TRUE(common.record(a).selected);
  // A third switch, to show that the selection made in the operator view was kept in the same way.
  frame->switchInterface();
  EXPECT_EQ(common.selection(), std::vector<int>{opB});
  processPosted();
  ASSERT_FALSE(mainFrame.messages.empty());
  EXPECT_EQ(mainFrame.messages.back().message, platform::kMsgShowProperties);
  // The last message names the component now selected, so the properties shown belong to the view
  // that came to the front.
  EXPECT_EQ(mainFrame.messages.back().wParam, static_cast<platform::WPARAM>(opB));
  (void)opA, (void)b;
}

TEST_F(PageMenusTest, OperatorComponentsStayEnabledWhenTheInterfaceSwitchesWhileRunning) {
  const int op = placeBoth("QOV.TestBlock.1").first;
  for (bool running : {false, true}) {
    SCOPED_TRACE(running);
    // The first pass leaves the operator view showing. Going back first makes the switch below
    // lead to the operator view in both passes.
    if (frame->isOperatorShown()) frame->switchInterface();
    // Enabled beforehand, so that a disabled window afterwards can only come from the switch:
    // component windows are disabled while editing and usable while running.
    platform::enableWindow(common.record(op).controlWindow(), true);
    session.state().running = running;
    frame->switchInterface();
    EXPECT_EQ(platform::isWindowEnabled(common.record(op).controlWindow()), running);
  }
}

TEST_F(PageMenusTest, SwitchingCopiesTheSharedPropertiesToTheTwinsButNotTheGeometry) {
  const auto [op, design] = placeBoth("QOV.TestBlock.1");
  // The values are written to the design twin only, since the copy goes from the view being left
  // to the one being shown.
  automation::IDispatch* from = common.record(design).dispatch();
  automation::IDispatch* to = common.record(op).dispatch();
  automation::putProperty(from, automation::dispid::Caption, automation::Variant::text("Насос"));
  automation::putProperty(from, automation::dispid::sHelpString, automation::Variant::text("p1"));
  automation::putProperty(from, 1, automation::Variant::r4(2.5f));  // Gain
  automation::putProperty(from, 7, automation::Variant::ui4(99));   // Limit, a DWORD
  frame->switchInterface();
  EXPECT_EQ(automation::getTextProperty(to, automation::dispid::Caption), QStringLiteral("Насос"));
  EXPECT_EQ(automation::getTextProperty(to, automation::dispid::sHelpString), QStringLiteral("p1"));
  automation::Variant gain;
  automation::getProperty(to, 1, automation::VT_R4, gain);
  EXPECT_FLOAT_EQ(static_cast<float>(gain.toDouble()), 2.5f);
  // Property 7 was set to 99 on the design twin but does not cross over: a DWORD is not among the
  // copied types, and the operator twin still reads 0.
  EXPECT_EQ(automation::getIntProperty(to, 7), 0);
}

TEST_F(PageMenusTest, TheTwinSearchSwitchesAndShowsTheTwin) {
  const auto [op, design] = placeBoth("QOV.TestBlock.1");
  select({design});
  frame->design()->runContextCommand(views::kCmdFindTwin);
  EXPECT_TRUE(frame->isOperatorShown());
  EXPECT_TRUE(common.selection().empty());  // the operator view waits half a second
  // The result of the wait is dropped because the check below makes the same comparison and
  // reports the difference. `op` is captured by a copy of its own, as a structured binding cannot
  // be captured directly in C++17.
  static_cast<void>(
      QTest::qWaitFor([&, op = op] { return common.selection() == std::vector<int>{op}; }, 5000));
  EXPECT_EQ(common.selection(), std::vector<int>{op});
  // The way back needs no wait: the design view selects the twin at once.
  frame->operate()->runContextCommand(views::kCmdFindTwin);
  EXPECT_FALSE(frame->isOperatorShown());
  EXPECT_EQ(common.selection(), std::vector<int>{design});
}

TEST_F(PageMenusTest, TheHiddenServiceModeSwitchTellsEveryComponentAndTheUnits) {
  placeBoth("QOV.Script.1");
  placeBoth("QOV.Script.1");
  // Empties the log, so that calls made while placing are not counted.
  takeCallLog();
  views::CBasic& view = *frame->operate();
  // The X in the middle breaks the sequence W, Y, digit, so neither the components nor the units
  // are told anything.
  for (int key : {Qt::Key_W, Qt::Key_X, Qt::Key_Y, Qt::Key_1}) view.keyReleased(key);
  processPosted();
  EXPECT_TRUE(takeCallLog().filter(QStringLiteral("Service")).isEmpty());
  EXPECT_TRUE(units.calls.isEmpty());
  for (int key : {Qt::Key_W, Qt::Key_Y, Qt::Key_1}) view.keyReleased(key);
  processPosted();
  // Two scripts with two twins each give four calls. Reading the log also empties it for the next
  // check.
  EXPECT_EQ(takeCallLog().filter(QStringLiteral("Service 1 1")).size(), 4);  // both twins each
  EXPECT_EQ(units.calls, (QStringList{"33995 3: 1", "33993 3: 1", "33994 12: 1", "33998 12: 1",
                                      "33997 12: 1", "33992 3: True"}));
  // The digit 0 switches the mode off again. The keys go to the other view this time, so the mode
  // does not belong to the view that turned it on.
  for (int key : {Qt::Key_W, Qt::Key_Y, Qt::Key_0}) frame->design()->keyReleased(key);
  processPosted();
  EXPECT_EQ(takeCallLog().filter(QStringLiteral("Service 0 0")).size(), 4);
}

TEST_F(PageMenusTest, FiltersRegisterOnceAndARemovalResendsTheRestAtTheirNewBases) {
  std::vector<int> filters;
  // Keeps the design twins. Each operator twin is the record just before, which is how the window
  // of the third one is found below.
  for (int i = 0; i < 3; ++i) filters.push_back(placeBoth("QOV.Filter.1").second);
  // The filter server is started once, with the first filter; the second and third only raise the
  // count.
  EXPECT_EQ(units.calls, (QStringList{"33998 7: filtrdiff", "33998 8: 0 1", "33998 12: 0",
                                      "33998 8: 0 2", "33998 8: 0 3"}));
  // The third filter's first parameters change through its operator twin's window.
  const platform::HWND third = common.record(filters[2] - 1).controlWindow();
  units.calls.clear();
  // The third filter has base 30. Parameter n goes to base + n - 1, so 1 goes to 30 and 3 to 32,
  // while the text goes to base + 9, which is 39. The values are sent whole: 3.7 as 3 and 0.5 as
  // 1.
  runtime::filterList().parameterChanged(common, third, 1, 3.7, {});
  runtime::filterList().parameterChanged(common, third, 3, 0.5, {});
  runtime::filterList().parameterChanged(common, third, 0, 0, QStringLiteral("ФНЧ"));
  EXPECT_EQ(units.calls, (QStringList{"33998 8: 30 3", "33998 8: 32 1", "33998 28: 39 ФНЧ 0"}));

  units.calls.clear();
  // Removes the middle one, so one filter keeps its base and one has to move.
  select({filters[1]});
  frame->design()->runContextCommand(views::kCmdDelete);
  // The first filter was never changed, so it is sent again at its old base 10 with its default
  // values.
  const QStringList defaults{"8: 10 0", "8: 11 0", "8: 12 0", "8: 13 1",        "8: 14 0",
                             "8: 15 1", "8: 16 0", "8: 17 1", "28: 19 Filter 0"};
  // The new count goes out first, then the remaining filters one after the other.
  QStringList expected{"33998 8: 0 2"};
  for (const QString& d : defaults) expected << QStringLiteral("33998 ") + d;
  // The third filter has moved from base 30 to 20 and brings its changed values along: 3 at 20, 1
  // at 22 and its text at 29.
  for (const char* d : {"8: 20 3", "8: 21 0", "8: 22 1", "8: 23 1", "8: 24 0", "8: 25 1", "8: 26 0",
                        "8: 27 1", "28: 29 ФНЧ 0"})
    expected << QStringLiteral("33998 ") + QString::fromUtf8(d);
  EXPECT_EQ(units.calls, expected);

  units.calls.clear();
  select({filters[0]});
  frame->design()->runContextCommand(views::kCmdDelete);
  // The index is still valid although two other filters have been deleted, because a deletion does
  // not shift the records.
  select({filters[2]});
  frame->design()->runContextCommand(views::kCmdDelete);
  // Once no filter is left, the last call ends the server instead of sending a count of 0.
  EXPECT_EQ(units.calls.last(), QStringLiteral("33998 1: "));
  EXPECT_TRUE(runtime::filterList().entries().empty());
}

TEST_F(PageMenusTest, FormulaChannelsResendTheirTextsAndNumbersInTheirOrder) {
  const int first = placeBoth("QOV.FormulaChannel.1").second;
  placeBoth("QOV.FormulaChannel.1");
  units.calls.clear();
  // The first channel goes, so the second moves up to base 10 and has to be sent in full.
  select({first});
  frame->design()->runContextCommand(views::kCmdDelete);
  // The count comes first. In these texts 28 carries a string and 8 a number, and the two
  // alternate by position, not by kind.
  EXPECT_EQ(units.calls, (QStringList{"33997 8: 0 1", "33997 28: 10 Канал 0", "33997 28: 11 мВ 0",
                                      "33997 8: 12 1000", "33997 8: 13 0.001", "33997 28: 14 0 0",
                                      "33997 8: 15 0.001", "33997 8: 16 100"}));
}

TEST_F(PageMenusTest, EditorsThatNeedListsAreOfferedEachOtherComponentOnce) {
  const auto [assistant, assistantDesign] = placeBoth("QOV.Assistant.1");
  setCaption(assistant, QStringLiteral("Помощник"));
  const auto [gen, genDesign] = placeBoth("QOV.TestBlock.1");
  setCaption(gen, QStringLiteral("Генератор"));
  // Both twins get the same caption, yet the list must name the pair once, with the operator
  // twin's window.
  setCaption(genDesign, QStringLiteral("Генератор"));
  // A component without an operator twin is offered as well, with the window of its design record.
  const int lone =
      frame->design()->placeComponent(entryFor("QOV.TestBlock.1", false, true), QPoint(300, 300));
  setCaption(lone, QStringLiteral("Схема"));
  const int unnamed = placeBoth("QOV.TestBlock.1").first;
  // This caption counts as no name, so the component must not appear in the list.
  setCaption(unnamed, QStringLiteral("-.-"));
  takeCallLog();
  select({assistant});
  frame->operate()->runContextCommand(views::kCmdEditComponent);
  // Window handles differ from run to run, so the expected lines are built from the records.
  const QString genWindow = QString::number(common.record(gen).controlWindow());
  const QString loneWindow = QString::number(common.record(lone).controlWindow());
  // The list opens with an empty entry for window 0, and the editor starts only after the whole
  // list has been passed. The assistant itself is not offered.
  EXPECT_EQ(takeCallLog(), (QStringList{"List Помощник: 0 |  | null",
                                        "List Помощник: " + genWindow + " | Генератор | dispatch",
                                        "List Помощник: " + loneWindow + " | Схема | dispatch",
                                        "Editor 0 0 Помощник"}));
  EXPECT_EQ(common.selection(), std::vector<int>{assistant});
  (void)assistantDesign;
}

TEST_F(PageMenusTest, AnExternalConnectionIsOfferedOnlyThoseOfTheOtherMode) {
  const int e1 = placeBoth("QOV.ExternalConnect.1").first;
  const int e2 = placeBoth("QOV.ExternalConnect.1").first;
  const int e3 = placeBoth("QOV.ExternalConnect.1").first;
  // Property 2 holds the mode. E1 and E3 share one, so E1 is offered E2 alone.
  for (auto [r, name, mode] :
       {std::tuple{e1, "E1", true}, std::tuple{e2, "E2", false}, std::tuple{e3, "E3", true}}) {
    setCaption(r, QString::fromLatin1(name));
    automation::putProperty(common.record(r).dispatch(), 2, automation::Variant::boolean(mode));
  }
  takeCallLog();
  select({e1});
  frame->operate()->runContextCommand(views::kCmdEditComponent);
  EXPECT_EQ(takeCallLog(),
            (QStringList{"List E1: 0 | ",
                         "List E1: " + QString::number(common.record(e2).controlWindow()) + " | E2",
                         "Editor 0 0 E1"}));
}

TEST_F(PageMenusTest, AFlashedComponentGetsItsOwnBackgroundBack) {
  const int op = placeBoth("QOV.TestBlock.1").first;
  QWidget* w = platform::widgetFromHandle(common.record(op).controlWindow());
  ASSERT_NE(w, nullptr);
  // Both the colour and the fill setting are noted beforehand, since flashing changes the two of
  // them.
  const QColor own = w->palette().color(QPalette::Window);
  const bool ownFill = w->autoFillBackground();
  platform::sendMessage(frame->operate()->handle(), platform::kMsgShowComponent,
                        static_cast<platform::WPARAM>(op), 0);
  // The flash begins some time after the message, so the event loop has to run until it shows.
  static_cast<void>(QTest::qWaitFor([&] { return w->autoFillBackground(); }, 5000));
  EXPECT_TRUE(w->autoFillBackground());  // flashing
  // Waits until both values are back together; one alone could already match while the component
  // is still flashing.
  static_cast<void>(QTest::qWaitFor(
      [&] {
        return w->palette().color(QPalette::Window) == own && w->autoFillBackground() == ownFill;
      },
      10000));
  EXPECT_EQ(w->palette().color(QPalette::Window), own);
  EXPECT_EQ(w->autoFillBackground(), ownFill);
}
