#include <QApplication>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include "app/mainframe.h"
#include "automation/standarddispids.h"
#include "panes/projectview.h"
#include "panes/propertieswnd.h"
#include "panes/propertygrid/propertygrid.h"
#include "panes/watchview.h"
#include "platform/commandids.h"
#include "platform/messages.h"
#include "platform/usermessages.h"
#include "project/library.h"
#include "project/projectfixture.h"
#include "views/childframe.h"
#include "views/stendor2viewoperate.h"

using namespace project;
using testsupport::WindowProjectTest;

namespace {

constexpr int kPropertiesPane = platform::kCmdPropertiesPane, kWatchPane = platform::kCmdWatchPane,
              kLibraryPane = platform::kCmdLibraryPane;

int firstComponent(const CCommon& common) {
  for (int i = 0; i < common.recordCount(); ++i)
    if (common.record(i).control && !common.record(i).isLink) return i;
  return -1;
}

}  // namespace

TEST_F(WindowProjectTest, ThePanesFollowTheLoadedProjectTheRunAndTheNextProject) {
  ASSERT_TRUE(open(fixture("golden-input.sdx")));
  // The component saved under debugging is watched again.
  EXPECT_EQ(frame->watchPane().tree()->topLevelItemCount(), 1);

  const int r = firstComponent(common);
  ASSERT_GE(r, 0);
  common.selectOnly(r);
  frame->togglePane(kPropertiesPane);
  ASSERT_FALSE(frame->isPaneVisible(kPropertiesPane));
  platform::sendMessage(frame->handle(), platform::kMsgShowProperties, r, 1);
  EXPECT_FALSE(frame->isPaneVisible(kPropertiesPane));  // modes 1 and 2 leave a hidden pane
  EXPECT_EQ(frame->propertiesPane().grid().itemCount(), 0);
  platform::sendMessage(frame->handle(), platform::kMsgShowProperties, r, 0);
  EXPECT_TRUE(frame->isPaneVisible(kPropertiesPane));
  EXPECT_GT(frame->propertiesPane().grid().itemCount(), 0);

  frame->runCommand();
  ASSERT_TRUE(frame->isRunning());
  EXPECT_FALSE(frame->isPaneVisible(kPropertiesPane));
  EXPECT_FALSE(frame->isPaneVisible(kLibraryPane));
  EXPECT_TRUE(frame->isPaneVisible(kWatchPane));
  frame->runCommand();
  EXPECT_TRUE(frame->isPaneVisible(kPropertiesPane));
  EXPECT_TRUE(frame->isPaneVisible(kLibraryPane));

  // Nothing of a discarded project stays in the panes: their rows name its records.
  frame->discardProject();
  EXPECT_EQ(frame->watchPane().tree()->topLevelItemCount(), 0);
  EXPECT_EQ(frame->propertiesPane().grid().itemCount(), 0);
}

TEST_F(WindowProjectTest, TheWatchCommandsMarkBothTwinsAndFillTheWatchPane) {
  ASSERT_TRUE(open(fixture("twins.sdx")));
  const int r = firstComponent(common);
  ASSERT_GE(r, 0);
  const int twin = common.findTwin(r);
  ASSERT_GE(twin, 0);
  common.selectOnly(r);
  QTreeWidget* tree = frame->watchPane().tree();
  const int before = tree->topLevelItemCount();  // the components saved under debugging
  ASSERT_EQ(frame->watchPane().entryOf(r), nullptr);
  frame->addSelectionToWatch();
  frame->addSelectionToWatch();  // already watched: one entry
  EXPECT_EQ(tree->topLevelItemCount(), before + 1);
  EXPECT_EQ(common.record(r).isDebug, 1);
  EXPECT_EQ(common.record(twin).isDebug, 1);
  frame->removeSelectionFromWatch();
  EXPECT_EQ(tree->topLevelItemCount(), before);
  EXPECT_EQ(common.record(r).isDebug, 0);
  EXPECT_EQ(common.record(twin).isDebug, 0);
}

// Choosing a component in the project pane shows its properties, also when its page switches to
// the twin's interface on the way.
TEST_F(WindowProjectTest, AComponentChosenInTheProjectPaneShowsItsProperties) {
  ASSERT_TRUE(open(fixture("twins.sdx")));
  const int r = firstComponent(common);
  ASSERT_GE(r, 0);
  const int twin = common.findTwin(r);
  ASSERT_GE(twin, 0);
  for (int chosen : {r, twin, r}) {
    common.clearSelection();
    frame->propertiesPane().reset();
    panes::CProjectView::showRecord(common, chosen);
    QApplication::processEvents();
    ASSERT_FALSE(frame->propertiesPane().shownList().empty()) << chosen;
    EXPECT_EQ(frame->propertiesPane().shownList().front().owner, chosen);
  }
}

namespace {

// A library of the test block for both interfaces, in the frame's working folder; the next test
// finds the folder empty again.
class ProjectPaneTest : public WindowProjectTest {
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
  }
  void TearDown() override {
    QFile::remove(libraryFile());
    frame->loadLibrary();
    WindowProjectTest::TearDown();
  }
  QString libraryFile() const { return frame->workingFolder() + QStringLiteral("_LibInfo.xml"); }
  // The captions the project pane lists, in its order.
  QStringList listedCaptions() const {
    QStringList captions;
    for (QTreeWidgetItemIterator it(&frame->projectView().tree()); *it; ++it)
      if ((*it)->childCount() == 0) captions << (*it)->text(0);
    return captions;
  }
  // Posted messages answer posted messages: a few rounds until the pane shows what is expected.
  bool paneShows(const QStringList& captions) const {
    for (int round = 0; round < 10 && listedCaptions() != captions; ++round)
      QApplication::processEvents();
    return listedCaptions() == captions;
  }
};

}  // namespace

TEST_F(ProjectPaneTest, ANewCaptionIsListedAtOnceWhereverItWasWritten) {
  frame->newPage();
  views::CChildFrame* page = frame->activePage();
  ASSERT_NE(page, nullptr);
  const int op = page->operate()->placeComponent(*library().entry(0), QPoint(20, 20));
  ASSERT_GE(op, 0);
  const int design = common.findTwin(op);
  ASSERT_GE(design, 0);
  for (int r : {op, design})
    automation::putProperty(rec(r).dispatch(), automation::dispid::Caption,
                            automation::Variant::text(QStringLiteral("б")));
  ASSERT_TRUE(paneShows({QStringLiteral("б"), QStringLiteral("б")}));
  // The user chose the operator twin in the pane; it stays chosen through the rebuilds.
  frame->projectView().tree().setCurrentItem(frame->projectView().tree().findItems(
      QStringLiteral("б"), Qt::MatchExactly | Qt::MatchRecursive)[0]);

  const struct {
    const char* where;
    std::function<void(const QString&)> write;
  } ways[] = {
      {"the properties pane",
       [&](const QString& caption) {
         common.selectOnly(op);
         frame->showProperties(op, 0);
         panes::CPropertiesWnd& pane = frame->propertiesPane();
         const int row = pane.grid().find(QStringLiteral("Caption"));
         ASSERT_GE(row, 0);
         pane.grid().editValue(row, caption);  // both twins take it
       }},
      {"the component itself",
       [&](const QString& caption) {
         for (int r : {op, design})
           automation::putProperty(rec(r).dispatch(), automation::dispid::Caption,
                                   automation::Variant::text(caption));
       }},
  };
  for (const auto& w : ways) {
    const QString caption = QStringLiteral("насос ") + QString::fromLatin1(w.where);
    w.write(caption);
    EXPECT_TRUE(paneShows({caption, caption}))
        << w.where << ": " << listedCaptions().join(u',').toStdString();
    EXPECT_EQ(rec(op).caption, caption) << w.where;
    const panes::TreeItemData* chosen = panes::itemData(frame->projectView().tree().currentItem());
    ASSERT_NE(chosen, nullptr) << w.where;
    EXPECT_TRUE(chosen->index == op || chosen->index == design) << w.where;
  }

  // A discarded project leaves nothing in the pane that names its records.
  frame->discardProject();
  EXPECT_EQ(frame->projectView().tree().topLevelItemCount(), 0);
}

// A component whose input a run checks goes on reporting when the user ends its watch during
// the run: its limits still see the values.
TEST_F(WindowProjectTest, EndingAWatchDuringARunKeepsTheInputsLimitsChecked) {
  ASSERT_TRUE(open(QStringLiteral(STENDOR_SOURCE_DIR "/examples/demo.sdx")));
  // Records: operator twins 0 … 5, design twins 6 … 11; the first indicator (1, 7) is watched.
  ASSERT_TRUE(rec(7).isDebug);
  ContactSetting limits;
  limits.contact = 1;
  limits.alarm.enabled = true;
  limits.alarm.high = 20;
  for (int r : {1, 7}) rec(r).contactSettings.set(limits);
  frame->runCommand();
  ASSERT_TRUE(frame->isRunning());
  common.selectOnly(7);
  frame->removeSelectionFromWatch();
  QApplication::processEvents();
  EXPECT_FALSE(rec(7).isDebug);
  ASSERT_FALSE(automation::failed(
      automation::putProperty(rec(6).dispatch(), 1, automation::Variant::r4(33.f))));
  const alarms::AlarmTable& table = session.session().alarms();
  const int high = table.find(7, 1, alarms::Level::High);
  ASSERT_GE(high, 0);
  EXPECT_EQ(table.alarm(high).status.state, alarms::State::ActiveUnacknowledged);
  frame->runCommand();
}
