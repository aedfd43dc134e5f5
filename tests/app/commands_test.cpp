#include <gtest/gtest.h>
#include <QCheckBox>
#include <QTemporaryDir>
#include <QTimer>

#include "app/commands.h"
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
  frame->newPage();
  projectState().projectPath.clear();
  EXPECT_TRUE(commands().isEnabled(57601));
  EXPECT_FALSE(commands().isEnabled(324));
  projectState().projectPath = QStringLiteral("/p/plan.sdx");
  EXPECT_FALSE(commands().isEnabled(57601));
  EXPECT_TRUE(commands().isEnabled(324));
  projectState().projectPath = QStringLiteral("/p/compare.tmp");
  EXPECT_TRUE(commands().isEnabled(324));
}

TEST_F(CommandsTest, WhileRunningTheEditingCommandsAreDisabledAndExitIsNot) {
  ASSERT_TRUE(open(fixture("twins.sdx")));
  const int editing[] = {32811, 32854, 57600, 57601, 324, 32778, 32781, 32871, 32789, 32782, 32870};
  for (int id : {32811, 32854, 57600, 32778}) EXPECT_TRUE(commands().isEnabled(id)) << id;
  frame->runCommand();
  ASSERT_TRUE(frame->isRunning());
  for (int id : editing) EXPECT_FALSE(commands().isEnabled(id)) << id;
  EXPECT_TRUE(commands().isEnabled(32856));
  EXPECT_TRUE(commands().isChecked(32776));
  EXPECT_TRUE(commands().execute(32776));  // F5 stops it again
  EXPECT_FALSE(frame->isRunning());
}

TEST_F(CommandsTest, AsDialogAndFullWindowExcludeEachOtherAndTheSizeBoxesFollowAsDialog) {
  auto& cp = projectState().compileParams;
  EXPECT_FALSE(commands().isEnabled(32852));
  EXPECT_TRUE(commands().execute(32851));
  EXPECT_TRUE(cp.asDialog);
  EXPECT_TRUE(commands().isChecked(32851));
  EXPECT_TRUE(commands().isEnabled(32852));
  EXPECT_TRUE(commands().isEnabled(32853));
  EXPECT_TRUE(commands().execute(32890));
  EXPECT_TRUE(cp.asFullWindowMax);
  EXPECT_FALSE(cp.asDialog);
  EXPECT_FALSE(commands().isEnabled(32852));
  EXPECT_TRUE(commands().execute(32851));
  EXPECT_FALSE(cp.asFullWindowMax);
}

TEST_F(CommandsTest, CopyNeedsASelectionAndCutIsNeverEnabled) {
  ASSERT_TRUE(open(fixture("twins.sdx")));
  EXPECT_FALSE(commands().isEnabled(57634));
  common.selection() = {2};
  EXPECT_TRUE(commands().isEnabled(57634));
  common.selection().clear();
  EXPECT_FALSE(commands().isEnabled(57635));
  EXPECT_FALSE(commands().execute(57635));
}

TEST_F(CommandsTest, TogglesWriteTheProfileAndTheVisualStyleIsRemembered) {
  EXPECT_FALSE(commands().isChecked(32870));
  commands().execute(32870);
  EXPECT_TRUE(commands().isChecked(32870));
  EXPECT_EQ(
      platform::profile::getInt(QStringLiteral("Settings"), QStringLiteral("bGridLinkage"), 0), 1);
  commands().execute(32870);
  EXPECT_TRUE(commands().isChecked(215));  // the default look
  commands().execute(217);
  EXPECT_TRUE(commands().isChecked(217));
  EXPECT_FALSE(commands().isChecked(215));
  EXPECT_FALSE(commands().isChecked(32850));
  commands().execute(32850);
  EXPECT_TRUE(projectState().checkConfiguration);
}

TEST_F(CommandsTest, CloseAllWindowsKeepsNeitherPagesNorTheOldPathSoASaveCannotOverwriteIt) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("plan.sdx"));
  ASSERT_TRUE(QFile::copy(fixture("twins.sdx"), path));
  projectState().projectPath = path;
  ASSERT_TRUE(open(path));
  const QByteArray before = readAll(path);
  ASSERT_TRUE(commands().execute(32814));
  EXPECT_TRUE(projectState().projectPath.isEmpty());
  EXPECT_TRUE(pageTable().empty());
  EXPECT_EQ(common.recordCount(), 0);
  EXPECT_FALSE(frame->windowTitle().contains(path));
  ASSERT_FALSE(frame->recentFiles().files().isEmpty());
  EXPECT_EQ(frame->recentFiles().files().front(), path);

  // What the user did next: a new page and Ctrl+S. The save must ask for a name.
  ASSERT_TRUE(commands().execute(57600));
  bool asked = false;
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    if (QWidget* dialog = QApplication::activeModalWidget()) {
      asked = true;
      dialog->close();
    }
  });
  poll.start(20);
  ASSERT_TRUE(commands().execute(32811));
  EXPECT_TRUE(asked);
  EXPECT_EQ(readAll(path), before);
}

TEST_F(CommandsTest, ThePaneCheckMarksFollowThePanesAndReachTheRibbon) {
  QCheckBox* box = nullptr;
  for (QCheckBox* c : frame->menuWidget()->findChildren<QCheckBox*>())
    if (c->text() == QStringLiteral("Окно отладки")) box = c;
  ASSERT_NE(box, nullptr);
  for (int id : {59393, 32778, 32781, 32871, 32789}) EXPECT_TRUE(commands().isChecked(id)) << id;
  EXPECT_TRUE(box->isChecked());
  EXPECT_TRUE(commands().execute(32789));
  EXPECT_FALSE(commands().isChecked(32789));
  EXPECT_FALSE(frame->isPaneVisible(32789));
  EXPECT_FALSE(box->isChecked());
  EXPECT_TRUE(commands().execute(32789));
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
  for (int k = 0; k < 3; ++k)
    common.record(blocks[k]).rect = {lefts[k], 10 * k, lefts[k] + 62, 10 * k + 50};
  common.selection() = {blocks[0]};
  EXPECT_FALSE(commands().isEnabled(32865));
  common.selection() = blocks;
  ASSERT_TRUE(commands().isEnabled(32865));
  projectState().modified = false;

  ASSERT_TRUE(commands().execute(32865));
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
  const project::IntRect before = common.record(blocks[1]).rect;
  ASSERT_TRUE(commands().execute(32863));
  ASSERT_FALSE(platform::recordedMessageBoxes().empty());
  EXPECT_TRUE(platform::recordedMessageBoxes().back().text.startsWith(
      QStringLiteral("Выравнивание по ширине и высоте")));
  EXPECT_EQ(common.record(blocks[1]).rect, before);
  common.selection().clear();
}
