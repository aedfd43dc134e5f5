/*
 * Drives the main window's commands by id through its command table: whether they are enabled,
 * checked and executed, and what running them leaves behind. Most tests set up the shared project
 * state, selection or an opened fixture directly, then ask the table again, so the answers must
 * follow that state at the moment of the call. The effects are read back from where they land:
 * project state, profile, record rectangles, ribbon check boxes, recorded message boxes or the
 * file on disk.
 */
#include <gtest/gtest.h>
#include <QCheckBox>
#include <QTemporaryDir>
#include <QTimer>

#include "app/commands.h"
#include "platform/commandids.h"
#include "platform/profile.h"
#include "project/projectfixture.h"
#include "support/files.h"

using namespace project;
using testsupport::WindowProjectTest;

namespace {
using testsupport::readAll;
class CommandsTest : public WindowProjectTest {
 protected:
  app::CommandTable& commands() { return frame->commands(); }
};
}  // namespace

TEST_F(CommandsTest, OpenAndMergeDependOnWhetherAProjectIsOpen) {
  // The page exists throughout, so the path is the only thing that changes between the checks
  // below.
  frame->newPage();
  projectState().projectPath.clear();
  EXPECT_TRUE(commands().isEnabled(platform::kCmdOpenProject));
  EXPECT_FALSE(commands().isEnabled(platform::kCmdMergeProjects));
  projectState().projectPath = QStringLiteral("/p/plan.sdx");
  EXPECT_FALSE(commands().isEnabled(platform::kCmdOpenProject));
  EXPECT_TRUE(commands().isEnabled(platform::kCmdMergeProjects));
  projectState().projectPath = QStringLiteral("/p/compare.tmp");
  EXPECT_TRUE(commands().isEnabled(platform::kCmdMergeProjects));
}

TEST_F(CommandsTest, WhileRunningTheEditingCommandsAreDisabledAndExitIsNot) {
  ASSERT_TRUE(open(fixture("twins.sdx")));
  const int editing[] = {
      platform::kCmdSave,           platform::kCmdSaveAs,        platform::kCmdNewPage,
      platform::kCmdOpenProject,    platform::kCmdMergeProjects, platform::kCmdLibraryPane,
      platform::kCmdPropertiesPane, platform::kCmdProjectPane,   platform::kCmdWatchPane,
      platform::kCmdScrollLines,    platform::kCmdGridLinkage};
  // Shows that these four are enabled in the opened project, so finding them disabled below is the
  // effect of the run.
  for (int id :
       {platform::kCmdSave, platform::kCmdSaveAs, platform::kCmdNewPage, platform::kCmdLibraryPane})
    EXPECT_TRUE(commands().isEnabled(id)) << id;
  frame->runCommand();
  ASSERT_TRUE(frame->isRunning());
  for (int id : editing) EXPECT_FALSE(commands().isEnabled(id)) << id;
  EXPECT_TRUE(commands().isEnabled(platform::kCmdExit));
  EXPECT_TRUE(commands().isChecked(platform::kCmdRunStop));
  EXPECT_TRUE(commands().execute(platform::kCmdRunStop));  // F5 stops it again
  EXPECT_FALSE(frame->isRunning());
}

TEST_F(CommandsTest, AsDialogAndFullWindowExcludeEachOtherAndTheSizeBoxesFollowAsDialog) {
  // A reference, so the checks below see what each command writes into the project state.
  auto& cp = projectState().compileParams;
  EXPECT_FALSE(commands().isEnabled(platform::kCmdDialogWidth));
  EXPECT_TRUE(commands().execute(platform::kCmdAsDialog));
  EXPECT_TRUE(cp.asDialog);
  EXPECT_TRUE(commands().isChecked(platform::kCmdAsDialog));
  EXPECT_TRUE(commands().isEnabled(platform::kCmdDialogWidth));
  EXPECT_TRUE(commands().isEnabled(platform::kCmdDialogHeight));
  // One command has two effects here: it sets its own flag and clears the other, which in turn
  // disables the size boxes.
  EXPECT_TRUE(commands().execute(platform::kCmdAsFullWindow));
  EXPECT_TRUE(cp.asFullWindowMax);
  EXPECT_FALSE(cp.asDialog);
  EXPECT_FALSE(commands().isEnabled(platform::kCmdDialogWidth));
  EXPECT_TRUE(commands().execute(platform::kCmdAsDialog));
  EXPECT_FALSE(cp.asFullWindowMax);
}

TEST_F(CommandsTest, CopyNeedsASelectionAndCutIsNeverEnabled) {
  ASSERT_TRUE(open(fixture("twins.sdx")));
  EXPECT_FALSE(commands().isEnabled(platform::kCmdEditCopy));
  // Selections hold record indexes. Changing the list directly is enough, as the enabled state is
  // worked out from it on the next query.
  common.selection() = {2};
  EXPECT_TRUE(commands().isEnabled(platform::kCmdEditCopy));
  common.selection().clear();
  EXPECT_FALSE(commands().isEnabled(platform::kCmdEditCut));
  // Executing a disabled command returns false.
  EXPECT_FALSE(commands().execute(platform::kCmdEditCut));
}

TEST_F(CommandsTest, TogglesWriteTheProfileAndTheVisualStyleIsRemembered) {
  EXPECT_FALSE(commands().isChecked(platform::kCmdGridLinkage));
  commands().execute(platform::kCmdGridLinkage);
  EXPECT_TRUE(commands().isChecked(platform::kCmdGridLinkage));
  // The fallback is 0, so a 1 can only come from a stored value; a missing key would fail the
  // check.
  EXPECT_EQ(
      platform::profile::getInt(QStringLiteral("Settings"), QStringLiteral("bGridLinkage"), 0), 1);
  commands().execute(platform::kCmdGridLinkage);
  EXPECT_TRUE(commands().isChecked(215));  // the default look
  // The look ids act as a radio group: choosing 217 must also take the check mark off 215.
  commands().execute(217);
  EXPECT_TRUE(commands().isChecked(217));
  EXPECT_FALSE(commands().isChecked(215));
  EXPECT_FALSE(commands().isChecked(platform::kCmdCheckConfiguration));
  commands().execute(platform::kCmdCheckConfiguration);
  EXPECT_TRUE(projectState().checkConfiguration);
}

TEST_F(CommandsTest, CloseAllWindowsKeepsNeitherPagesNorTheOldPathSoASaveCannotOverwriteIt) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("plan.sdx"));
  // Works on a copy, because the save at the end would otherwise be aimed at the shared fixture.
  ASSERT_TRUE(QFile::copy(fixture("twins.sdx"), path));
  projectState().projectPath = path;
  ASSERT_TRUE(open(path));
  const QByteArray before = readAll(path);
  ASSERT_TRUE(commands().execute(platform::kCmdCloseAllWindows));
  EXPECT_TRUE(projectState().projectPath.isEmpty());
  EXPECT_TRUE(pageTable().empty());
  EXPECT_EQ(common.recordCount(), 0);
  EXPECT_FALSE(frame->windowTitle().contains(path));
  // Stops the test here if the list is empty, since front() on an empty list is undefined.
  ASSERT_FALSE(frame->recentFiles().files().isEmpty());
  EXPECT_EQ(frame->recentFiles().files().front(), path);

  // What the user did next: a new page and Ctrl+S. The save must ask for a name.
  ASSERT_TRUE(commands().execute(platform::kCmdNewPage));
  bool asked = false;
  QTimer poll;
  // A modal dialog keeps execute() from returning, so it has to be closed from inside its own
  // event loop. The timer fires there, which is why it must be started before the save. It keeps
  // repeating, so a further dialog would be closed as well instead of hanging the test.
  QObject::connect(&poll, &QTimer::timeout, [&] {
    if (QWidget* dialog = QApplication::activeModalWidget()) {
      asked = true;
      dialog->close();
    }
  });
  poll.start(20);
  // True although the dialog was dismissed: the result says the command was carried out, not that
  // a file was written.
  ASSERT_TRUE(commands().execute(platform::kCmdSave));
  EXPECT_TRUE(asked);
  EXPECT_EQ(readAll(path), before);
}

TEST_F(CommandsTest, ThePaneCheckMarksFollowThePanesAndReachTheRibbon) {
  QCheckBox* box = nullptr;
  // The box is found by its caption, so renaming it in the ribbon leaves the pointer null and the
  // assertion below ends the test.
  for (QCheckBox* c : frame->menuWidget()->findChildren<QCheckBox*>())
    if (c->text() == QStringLiteral("Окно отладки")) box = c;
  ASSERT_NE(box, nullptr);
  for (int id : {platform::kCmdStatusBar, platform::kCmdLibraryPane, platform::kCmdPropertiesPane,
                 platform::kCmdProjectPane, platform::kCmdWatchPane})
    EXPECT_TRUE(commands().isChecked(id)) << id;
  EXPECT_TRUE(box->isChecked());
  // The command toggles the pane. The table, the frame and the ribbon box must then agree, with
  // nothing here refreshing the box.
  EXPECT_TRUE(commands().execute(platform::kCmdWatchPane));
  EXPECT_FALSE(commands().isChecked(platform::kCmdWatchPane));
  EXPECT_FALSE(frame->isPaneVisible(platform::kCmdWatchPane));
  EXPECT_FALSE(box->isChecked());
  EXPECT_TRUE(commands().execute(platform::kCmdWatchPane));
  EXPECT_TRUE(box->isChecked());
}

TEST_F(CommandsTest, AlignmentNeedsTwoSelectedAndMovesTheDesignBlocksKeepingTheirSize) {
  ASSERT_TRUE(open(fixture("twins.sdx")));
  std::vector<int> blocks;
  for (int i = 0; i < common.recordCount(); ++i)
    if (!common.record(i).isLink && !common.record(i).isOperatorView && common.record(i).control)
      blocks.push_back(i);
  ASSERT_GE(blocks.size(), 3u);
  blocks.resize(3);
  const int lefts[] = {0, 40, 300};
  // Only the current rectangle is set, not the saved one. The first two blocks overlap: 0 to 62
  // and 40 to 102.
  for (int k = 0; k < 3; ++k)
    common.record(blocks[k]).rect = {lefts[k], 10 * k, lefts[k] + 62, 10 * k + 50};
  common.selection() = {blocks[0]};
  EXPECT_FALSE(commands().isEnabled(platform::kCmdDistributeHorizontally));
  common.selection() = blocks;
  ASSERT_TRUE(commands().isEnabled(platform::kCmdDistributeHorizontally));
  // Reset so that the check after the command proves the command itself marked the project as
  // changed.
  projectState().modified = false;

  ASSERT_TRUE(commands().execute(platform::kCmdDistributeHorizontally));
  // The left edges end up 121 apart, which leaves 121 - 62 = 59 between neighbours. The first
  // block stays at 0, while the last is not an anchor: it moves from 300 to 242. Only the two
  // moved blocks are checked for a saved rectangle that matches.
  const int distributed[] = {0, 121, 242};
  for (int k = 0; k < 3; ++k) {
    const project::IntRect& r = common.record(blocks[k]).rect;
    EXPECT_EQ(r.left, distributed[k]) << k;
    EXPECT_EQ(r.width(), 62) << k;
    if (k > 0) {  // the moved ones
      EXPECT_EQ(common.record(blocks[k]).savedRect(), r) << k;
    }
  }
  EXPECT_TRUE(projectState().modified);

  // Same width is not a design-view command: a warning, and nothing moves.
  platform::clearRecordedMessageBoxes();
  // A copy, not a reference, or the comparison below would compare the rectangle with itself.
  const project::IntRect before = common.record(blocks[1]).rect;
  // The refusal still returns true, so the warning and the unchanged rectangle are what show that
  // nothing was aligned.
  ASSERT_TRUE(commands().execute(platform::kCmdSameWidth));
  ASSERT_FALSE(platform::recordedMessageBoxes().empty());
  EXPECT_TRUE(platform::recordedMessageBoxes().back().text.startsWith(
      QStringLiteral("Выравнивание по ширине и высоте")));
  EXPECT_EQ(common.record(blocks[1]).rect, before);
  common.selection().clear();
}
