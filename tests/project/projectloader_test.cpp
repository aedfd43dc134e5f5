/*
 * Opens fixture projects in a real host and checks what the loader leaves behind: pages, records,
 * control properties, links, stacking order, journal entries and message boxes. The fixture's
 * open() runs the load and then handles pending events, but its result says just whether the path
 * was accepted, so failed loads are recognised by the journal and the empty model. Tests address
 * records by index and so rely on the creation order. In a normal load of twins.sdx, 0 and 1 are
 * operator twins, 2 to 4 design twins, 5 the group box, 6 and 7 the links; a standalone run
 * numbers them differently.
 */
#include <gtest/gtest.h>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>

#include "app/frametimers.h"
#include "platform/messages.h"
#include "platform/widgets/windowops.h"
#include "project/projectwriter.h"
#include "projectfixture.h"

using namespace project;
using automation::getIntProperty;
using automation::getTextProperty;
using LoaderTest = testsupport::ProjectTest;
using testsupport::kErrorCode;

TEST_F(LoaderTest, LoadsPagesTwinsGroupBoxesAndLinks) {
  ASSERT_TRUE(open(fixture("twins.sdx")));
  auto& pages = pageTable();
  ASSERT_EQ(pages.size(), 2u);
  EXPECT_EQ(pages[0].name, QStringLiteral("Главная"));
  EXPECT_EQ(pages[0].backColor, 0xFF000000u);
  EXPECT_EQ(pages[0].foreColor, 255u);
  EXPECT_TRUE(pages[0].startVisibility);
  EXPECT_FALSE(pages[0].coordinateGrid);
  EXPECT_EQ(pages[1].name, QStringLiteral("Вторая"));
  EXPECT_EQ(pages[1].backColor, 15793151u);
  EXPECT_TRUE(pages[1].coordinateGrid);

  const ProjectState& state = projectState();
  EXPECT_EQ(state.projectXmlVersion, QStringLiteral("1.1"));
  EXPECT_EQ(state.compileParams.cx, 800);
  EXPECT_EQ(state.compileParams.cy, 600);
  EXPECT_TRUE(state.compileParams.saveConfigOnClose);
  // Both flags must be down again once the load is over; the failure test below checks the same on
  // the way out of a broken file.
  EXPECT_FALSE(state.busy);
  EXPECT_FALSE(state.loading);

  // Operator twins first, then design twins and the group box; then the links.
  ASSERT_EQ(common.recordCount(), 8);
  // Two operator twins, three design twins, the group box and two links make the 8 records. The
  // indices used from here on follow from this order.
  for (int i : {0, 1}) EXPECT_TRUE(rec(i).isOperatorView) << i;
  for (int i : {2, 3, 4}) EXPECT_FALSE(rec(i).isOperatorView) << i;
  for (int i = 0; i < 5; ++i) EXPECT_TRUE(rec(i).hasLiveControl()) << i;
  EXPECT_TRUE(rec(5).isGroupBox());
  EXPECT_TRUE(rec(6).isLink);
  EXPECT_TRUE(rec(7).isLink);
  // The elements created in neither pass and the repeated link are named, nothing else.
  EXPECT_EQ(
      journalTexts(),
      (std::vector<QString>{
          QStringLiteral("Компонент QOV.TestBlock.1 «no interface» не загружен: "
                         "IsOperatorView не равен \"True\" или \"False\""),
          QStringLiteral("Компонент QOV.TestBlock.1 «bad guid» не загружен: GUID не читается"),
          QStringLiteral("Связи, повторяющие уже созданные, не загружены: 1")}));
  EXPECT_TRUE(platform::recordedMessageBoxes().empty());

  // Control ids and unique ids.
  for (int i = 0; i < 5; ++i) {
    // Control ids count up from 34000 with the record index, so record 3 has 34003.
    EXPECT_EQ(platform::getDlgCtrlID(rec(i).controlWindow()), 34000 + i);
    // The window handle is the unique id. The record, the lookup by window and the control's own
    // property 211 have to agree on it.
    EXPECT_EQ(rec(i).uniqueId(), rec(i).controlWindow());
    EXPECT_EQ(common.findRecordByWindow(rec(i).controlWindow()), i);
    EXPECT_EQ(getIntProperty(rec(i).dispatch(), 211), static_cast<int>(rec(i).controlWindow()));
  }
}

TEST_F(LoaderTest, AppliesStandardAttributesAndTheComponentsOwnProperties) {
  ASSERT_TRUE(open(fixture("twins.sdx")));
  // Operator twin: page coordinates, y down, window placed there.
  EXPECT_EQ(rec(0).rect, (IntRect{100, 50, 180, 90}));
  // IntRect holds edges while QRect takes a size: 180 - 100 = 80 wide and 90 - 50 = 40 high.
  EXPECT_EQ(platform::windowRect(rec(0).controlWindow()), QRect(100, 50, 80, 40));
  EXPECT_EQ(rec(0).caption, QStringLiteral("U_1"));
  EXPECT_EQ(getTextProperty(rec(0).dispatch(), 210), QStringLiteral("U_1"));
  EXPECT_EQ(getTextProperty(rec(0).dispatch(), 231), QStringLiteral("help A"));
  EXPECT_EQ(getIntProperty(rec(0).dispatch(), 236), 80);
  automation::Variant v;
  automation::getProperty(rec(0).dispatch(), 230, automation::VT_BOOL, v);
  EXPECT_FALSE(v.toBool());
  EXPECT_EQ(rec(0).labelVisible, 0);

  // Design twin: Top negated, Width 0 and a missing height take the defaults.
  EXPECT_EQ(rec(2).rect, (IntRect{10, -19, 72, 33}));
  // The default size is 62 by 52, so the edges are 10 + 62 = 72 and -19 + 52 = 33. The saved
  // rectangle starts out equal to the placed one.
  EXPECT_EQ(rec(2).savedRect(), rec(2).rect);
  EXPECT_EQ(rec(2).labelVisible, 1);
  EXPECT_EQ(rec(3).rect, (IntRect{200, 100, 262, 184}));
  automation::IDispatch* a = rec(2).dispatch();
  // The component's own properties have ids 1 to 7 here, and the checks show how the text of an
  // attribute is converted for the property's type. For the 16-bit one, 70000 - 65536 = 4464.
  automation::getProperty(a, 1, automation::VT_R4, v);
  EXPECT_FLOAT_EQ(static_cast<float>(v.toDouble()), 0.5f);
  EXPECT_EQ(getTextProperty(a, 2), QString());
  automation::getProperty(a, 3, automation::VT_BOOL, v);
  EXPECT_TRUE(v.toBool());
  // The bits 0xFF000000 read as a signed 32-bit number.
  EXPECT_EQ(getIntProperty(a, 4), -16777216);
  EXPECT_EQ(getIntProperty(a, 5), 4464);  // 70000 cut to 16 bits
  EXPECT_EQ(getIntProperty(a, 6), 5);
  EXPECT_EQ(getIntProperty(a, 7), 12);  // DWORD: absolute value
  automation::getProperty(rec(3).dispatch(), 3, automation::VT_BOOL, v);
  EXPECT_FALSE(v.toBool());  // "true" is not "True"

  // Group box: caption with "_", colour, design coordinates, no control.
  EXPECT_EQ(rec(5).caption, QStringLiteral("Группа_1"));
  EXPECT_EQ(rec(5).groupColor, 0xFF000000u);
  EXPECT_EQ(rec(5).rect, (IntRect{0, 10, 300, 210}));
  EXPECT_FALSE(rec(5).control);
}

TEST_F(LoaderTest, TwinsKnowEachOtherAndDesignTwinsDeclareTheirContacts) {
  ASSERT_TRUE(open(fixture("twins.sdx")));
  // The lookup works in both directions: 2 and 0 find each other, and 3 finds 1. Record 4 has no
  // operator twin, which gives -1.
  EXPECT_EQ(common.findTwin(2), 0);
  EXPECT_EQ(common.findTwin(0), 2);
  EXPECT_EQ(common.findTwin(3), 1);
  EXPECT_EQ(common.findTwin(4), -1);
  // The design twin points at the control object its twin's record owns, so the pointer is good
  // just as long as that record keeps its control.
  EXPECT_EQ(rec(2).twinControl, rec(0).control.get());
  // Each control is told the other's window in property 212, the counterpart of its own window in
  // 211.
  EXPECT_EQ(getIntProperty(rec(2).dispatch(), 212), static_cast<int>(rec(0).controlWindow()));
  EXPECT_EQ(getIntProperty(rec(0).dispatch(), 212), static_cast<int>(rec(2).controlWindow()));

  // IsDebug marks both twins.
  EXPECT_TRUE(rec(3).isDebug);
  EXPECT_TRUE(rec(1).isDebug);
  EXPECT_FALSE(rec(2).isDebug);

  // The list counts from 0 while links number contacts from 1: a link from contact 2 marks
  // contacts[1] as connected.
  ASSERT_EQ(rec(2).contacts.presentCount(), 4);
  EXPECT_EQ(rec(2).contacts[0].type, 2);
  EXPECT_EQ(rec(2).contacts[1].side, 2);
  EXPECT_EQ(rec(2).contacts[1].name, QStringLiteral("Out"));
  EXPECT_FLOAT_EQ(rec(2).contacts[0].yFraction, 0.5f);
  EXPECT_EQ(rec(2).contacts[1].fillColour, 0xA6FFA6u);
  EXPECT_EQ(rec(0).contacts.presentCount(), 0);  // operator twins declare nothing
  // The first link joins contact 2 of record 2 to contact 1 of record 3, the second contact 4 of
  // record 2 to contact 3 of record 4. A contact without a link stays unconnected.
  EXPECT_TRUE(rec(2).contacts[1].connected);
  EXPECT_TRUE(rec(2).contacts[3].connected);
  EXPECT_FALSE(rec(2).contacts[0].connected);
  EXPECT_TRUE(rec(3).contacts[0].connected);
  EXPECT_TRUE(rec(4).contacts[2].connected);
}

TEST_F(LoaderTest, LinksTakeTheFilesColourRefuseDuplicatesAndDropUnknownEnds) {
  ASSERT_TRUE(open(fixture("twins.sdx")));
  const LinkData& first = rec(6).link;
  // An end of a link is kept several ways at once, as record index, contact number, side, window
  // and host GUID. They must describe the same component, so a change to one has to carry the
  // others along.
  EXPECT_EQ(first.firstRecord, 2);
  EXPECT_EQ(first.firstContNum, 2);
  EXPECT_EQ(first.secondRecord, 3);
  EXPECT_EQ(first.secondContNum, 1);
  // The sides come from the contacts: the second contact of record 2 was declared on side 2.
  EXPECT_EQ(first.firstSide, 2);
  EXPECT_EQ(first.secondSide, 1);
  EXPECT_EQ(first.firstWindow, rec(2).controlWindow());
  EXPECT_EQ(first.secondWindow, rec(3).controlWindow());
  EXPECT_EQ(first.firstHostGuid, rec(2).guid());
  EXPECT_TRUE(first.samePage);
  EXPECT_EQ(rec(6).linkColor, 32768u);
  EXPECT_FALSE(rec(6).isVertical);
  EXPECT_EQ(rec(6).progId, QString::fromLatin1(kLinkProgId));
  EXPECT_NE(rec(6).guid(), *platform::Guid::parse(u"{00000000-0000-0000-0000-0000000000A1}"));

  // A MANAGE link with empty colour and orientation keeps what its types gave it.
  EXPECT_EQ(rec(7).linkColor, 0x098AFFu);
  EXPECT_TRUE(rec(7).isVertical);
  // Neither the repeated link nor one with an unknown end leaves a record behind.
  EXPECT_EQ(common.linkCount(), 2);
  // -1 stands for no pending link: after a load no drag may seem to be under way.
  EXPECT_EQ(linkDragState().pendingLink, -1);
  EXPECT_FALSE(linkDragState().active);
}

TEST_F(LoaderTest, StackingOrderPutsTheHighestOperatorSortIndexOnTopAndRenumbers) {
  ASSERT_TRUE(open(fixture("twins.sdx")));
  // The five controls are numbered 0 to 4 from bottom to top across both views. Design twins take
  // 0 to 2, so the operator twins start at 3, with record 0 above record 1.
  EXPECT_EQ(rec(1).sortIndex, 3);
  EXPECT_EQ(rec(0).sortIndex, 4);
  std::vector<int> designIndices{rec(2).sortIndex, rec(3).sortIndex, rec(4).sortIndex};
  // Sorted because the order among the design twins is not what matters here, just that 0, 1 and 2
  // are each given once.
  std::sort(designIndices.begin(), designIndices.end());
  EXPECT_EQ(designIndices, (std::vector<int>{0, 1, 2}));
  // The operator view's children are stacked bottom to top.
  QWidget* a = platform::widgetFromHandle(rec(0).controlWindow());
  QWidget* b = platform::widgetFromHandle(rec(1).controlWindow());
  const auto children = a->parentWidget()->children();
  // Qt paints later siblings over earlier ones, so the higher position in the child list is the
  // one on top.
  EXPECT_GT(children.indexOf(a), children.indexOf(b));
}

TEST_F(LoaderTest, FailuresAreReportedAndLoadingGoesOn) {
  ASSERT_TRUE(open(fixture("failures.sdx")));
  const auto texts = journalTexts();
  ASSERT_EQ(texts.size(), 2u);
  // The text ends with the project's path, so it can be told apart when several files are added to
  // one project.
  EXPECT_EQ(texts[0], QStringLiteral("Компонент QOV.Missing.1 не загружен из проекта ") +
                          fixture("failures.sdx"));
  EXPECT_EQ(
      texts[1],
      QStringLiteral(
          "Компонент QOV.Ignored.1 не загружен, как компонент занесенный в список игнорируемых"));
  for (const auto& e : frame->journalEntries()) {
    EXPECT_EQ(e.level, 1);
    EXPECT_EQ(e.code, kErrorCode);
  }
  // The missing class still takes a record (without a window); ignored and link elements do not.
  ASSERT_EQ(common.recordCount(), 2);
  // The control object exists but nothing was created in it. Code that needs the control must ask
  // hasLiveControl(); a set pointer is not enough.
  EXPECT_FALSE(rec(0).hasLiveControl());
  EXPECT_TRUE(rec(0).control);
  EXPECT_EQ(rec(1).caption, QStringLiteral("strict"));

  const auto& boxes = platform::recordedMessageBoxes();
  // The refused property is reported in a message box and not in the journal, which holds just the
  // two entries above.
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text,
            QStringLiteral("Компонент: QOV.TestBlock.1,\nСвойство не поддерживается: "
                           "\n\tStrict\n\tТолько положительные\n\t"));
  // The refused property did not stop the others.
  automation::Variant gain;
  // Property 1 and property 7 below have the file's values, so a refusal skips one property and
  // not the rest of the component.
  automation::getProperty(rec(1).dispatch(), 1, automation::VT_R4, gain);
  EXPECT_FLOAT_EQ(static_cast<float>(gain.toDouble()), 3.0f);
  EXPECT_EQ(getIntProperty(rec(1).dispatch(), 7), 9);
}

TEST_F(LoaderTest, BrokenOrMissingFilesLoadNothing) {
  for (const QString& path : {fixture("truncated.sdx"), fixture("nothing-here.sdx")}) {
    // Both names end in a project extension, so the open is accepted even though one file is cut
    // short and the other does not exist. Both give the same journal text.
    ASSERT_TRUE(open(path));
    ASSERT_FALSE(frame->journalEntries().empty());
    EXPECT_EQ(frame->journalEntries().back().text,
              QStringLiteral("Ошибка открытия файла проекта. Ошибка открытия XML"));
    EXPECT_EQ(frame->journalEntries().back().code, kErrorCode);
    // Nothing from the readable start of the truncated file may stay in the model.
    EXPECT_EQ(common.recordCount(), 0);
    EXPECT_TRUE(pageTable().empty());
    EXPECT_FALSE(projectState().busy);
    EXPECT_FALSE(projectState().loading);
  }
}

TEST_F(LoaderTest, OnlyLowerCaseProjectExtensionsAreOpened) {
  QTemporaryDir dir;
  const QString upper = dir.filePath(QStringLiteral("TWINS.SDX"));
  ASSERT_TRUE(QFile::copy(fixture("twins.sdx"), upper));
  // A refused name is turned away before anything is loaded or journalled.
  EXPECT_FALSE(open(upper));
  EXPECT_EQ(common.recordCount(), 0);
  EXPECT_TRUE(frame->journalEntries().empty());
  const QString tmp = dir.filePath(QStringLiteral("compare.tmp"));
  ASSERT_TRUE(QFile::copy(fixture("twins.sdx"), tmp));
  // The same content under a .tmp name loads in full, with the 8 records of twins.sdx.
  EXPECT_TRUE(open(tmp));
  EXPECT_EQ(common.recordCount(), 8);
}

TEST_F(LoaderTest, AnEmptyProjectIsDiscardedAndANonEmptyOneIsAddedTo) {
  // A page without components still counts as an empty project, so the next open replaces it: the
  // count stays 1 and the page is the file's.
  frame->newPage();
  ASSERT_EQ(pageTable().size(), 1u);
  ASSERT_TRUE(open(fixture("runorder.sdx")));
  EXPECT_EQ(pageTable().size(), 1u);
  EXPECT_EQ(pageTable()[0].name, QStringLiteral("Order"));
  const int records = common.recordCount();
  // Now the project has components, so the second file's page and records are added behind the
  // first ones.
  ASSERT_TRUE(open(fixture("sameguid.sdx")));
  EXPECT_EQ(pageTable().size(), 2u);
  EXPECT_GT(common.recordCount(), records);
}

TEST_F(LoaderTest, APageThatCannotBeCreatedIsReportedAndSkipped) {
  // Counted from 0, so the second page fails. It has to be set before the open, while this host
  // has not yet been asked for a page.
  frame->failPageAt = 1;
  ASSERT_TRUE(open(fixture("twins.sdx")));
  ASSERT_EQ(platform::recordedMessageBoxes().size(), 1u);
  EXPECT_EQ(platform::recordedMessageBoxes()[0].text,
            QStringLiteral("Ошибка открытия файла проекта. Ошибка создания страницы Вторая"));
  EXPECT_EQ(pageTable().size(), 1u);
  // The same count as when both pages are created: a failed page does not stop the load.
  EXPECT_EQ(common.recordCount(), 8);
}

TEST_F(LoaderTest, StartPassesAreCalledThreeTwoOneOnDesignTwinsOnly) {
  ASSERT_TRUE(open(fixture("runorder.sdx")));
  // The whole log is compared, so a call on an operator twin or a repeated pass would show as an
  // extra line. The passes run over the components from 3 down to 1.
  EXPECT_EQ(
      callLog(),
      QStringLiteral("PostRunFromScada 3 three\nPostRunFromScada 2 two\nPostRunFromScada 1 one"));
}

TEST_F(LoaderTest, OlderFilesShowEveryComponentAtRunTimeAndAsDialogLocksTheCompileParams) {
  ASSERT_TRUE(open(fixture("oldformat.sdx")));
  // A file without a version is treated as an older one. Property 230 is then true, where the
  // operator twin in the version 1.1 file above has false.
  EXPECT_TRUE(projectState().projectXmlVersion.isEmpty());
  automation::Variant v;
  automation::getProperty(rec(0).dispatch(), 230, automation::VT_BOOL, v);
  EXPECT_TRUE(v.toBool());
  EXPECT_TRUE(projectState().compileParams.asDialog);
  EXPECT_EQ(projectState().compileParams.cx, 300);
  ASSERT_TRUE(open(fixture("twins.sdx")));
  // twins.sdx asks for a width of 800 and for saving on close. Neither arrives, because the first
  // file set asDialog.
  EXPECT_EQ(projectState().compileParams.cx, 300);  // AsDialog: later loads change nothing
  EXPECT_FALSE(projectState().compileParams.saveConfigOnClose);
}

TEST_F(LoaderTest, LinksAttachToTheLaterOfTwoRecordsWithOneGuid) {
  ASSERT_TRUE(open(fixture("sameguid.sdx")));
  ASSERT_EQ(common.recordCount(), 4);
  EXPECT_TRUE(rec(0).hasLiveControl());
  EXPECT_TRUE(rec(1).hasLiveControl());
  // Records 0 and 1 share the GUID and both have live controls, but the link takes 1, the later. A
  // lookup that stopped at the first match would change which control is connected.
  EXPECT_EQ(rec(3).link.firstRecord, 1);
  EXPECT_EQ(rec(3).link.secondRecord, 2);
}

TEST_F(LoaderTest, StandaloneRunsKeepOnlyOperatorTwinsAndLinkWhatExists) {
  // Has to be set before the open, as the load goes by it. The fixture's TearDown resets the
  // state, so the mode does not reach the next test.
  projectState().standaloneMode = true;
  // The project is opened here: the host's standalone start, 50 ms after its creation, would
  // discard it when the load takes longer than that.
  platform::killTimer(frame->handle(), app::timer::kStandaloneStart);
  ASSERT_TRUE(open(fixture("twins.sdx")));
  // A and B keep only their operator twins; C and the group box (a plain record here) follow.
  ASSERT_EQ(common.recordCount(), 6);
  // Two operator twins, C, the group box and two links make the 6 records, with no design twins of
  // A and B in between.
  EXPECT_TRUE(rec(0).isOperatorView);
  EXPECT_TRUE(rec(1).isOperatorView);
  EXPECT_EQ(rec(2).caption, QStringLiteral("C"));
  EXPECT_EQ(rec(3).progId, QStringLiteral("GroupBox"));
  EXPECT_FALSE(rec(3).hasLiveControl());
  // A group box has no class a built program could create: it is journalled as not loaded,
  // and its element is kept, so the configuration written on close still carries it.
  const std::vector<QString> texts = journalTexts();
  EXPECT_EQ(std::count(texts.begin(), texts.end(),
                       QStringLiteral("Компонент GroupBox не загружен из проекта ") +
                           fixture("twins.sdx")),
            1);
  // The element as read from the file is what lets the save below write a component that was never
  // created.
  ASSERT_TRUE(rec(3).keptElement);
  // Cleared so that the check after the save speaks for the save alone.
  platform::clearRecordedMessageBoxes();
  QTemporaryDir dir;
  const QString saved = dir.filePath(QStringLiteral("plant1.scfg"));
  ASSERT_TRUE(SaveProject(*frame, saved));
  EXPECT_TRUE(platform::recordedMessageBoxes().empty());
  QFile written(saved);
  ASSERT_TRUE(written.open(QIODevice::ReadOnly));
  // The group name is written as the file had it, with its dot, whereas the caption of a loaded
  // group box shows an underscore.
  EXPECT_TRUE(written.readAll().contains("GroupName=\"Группа.1\""));
  // In a normal load this link joins records 2 and 3, the design twins. They do not exist here, so
  // it attaches to the operator twins 0 and 1 instead.
  EXPECT_EQ(rec(4).link.firstRecord, 0);
  EXPECT_EQ(rec(4).link.secondRecord, 1);
  EXPECT_EQ(rec(5).link.firstRecord, 0);
  // C has no operator twin, so its design record is the end that exists.
  EXPECT_EQ(rec(5).link.secondRecord, 2);
  EXPECT_FALSE(rec(5).link.samePage);  // operator view to design view
}
