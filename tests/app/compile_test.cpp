#include <gtest/gtest.h>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "app/frametimers.h"
#include "platform/commandids.h"
#include "platform/messagebox.h"
#include "platform/messages.h"
#include "platform/widgets/windowops.h"
#include "project/pagerecord.h"
#include "project/projectfixture.h"
#include "standalone/resourcetable/resourcetable.h"
#include "views/childframe.h"

using namespace project;
using testsupport::WindowProjectTest;

namespace {

// The run command in compile mode. The test binary carries an empty table as the program does,
// so the copy it makes of itself is a standalone program of the test's project.
class CompileTest : public WindowProjectTest {
 protected:
  QTemporaryDir dir;
  QString project = dir.filePath(QStringLiteral("Plan.sdx"));

  void SetUp() override {
    WindowProjectTest::SetUp();
    ASSERT_TRUE(QFile::copy(QStringLiteral(STENDOR_SOURCE_DIR "/examples/demo.sdx"), project));
    projectState().projectPath = project;
    ASSERT_TRUE(open(project));
    frame->setCompileMode(true);
  }
  const platform::MessageBoxRecord* question() const {
    for (const platform::MessageBoxRecord& box : platform::recordedMessageBoxes())
      if (box.flags & platform::MB_YESNO) return &box;
    return nullptr;
  }
};

}  // namespace

TEST_F(CompileTest, TheRunCommandBuildsAsksAndStartsOnlyOnYes) {
  const QString target = dir.filePath(QStringLiteral("plan.exe"));
  for (const int answer : {platform::IDNO, platform::IDYES}) {
    SCOPED_TRACE(answer == platform::IDNO ? "No" : "Yes");
    platform::clearRecordedMessageBoxes();
    platform::scriptMessageBoxAnswers({answer});
    frame->commands().execute(platform::kCmdRunStop);
    EXPECT_FALSE(projectState().running);
    EXPECT_TRUE(frame->compileMode());
    ASSERT_NE(question(), nullptr);
    EXPECT_EQ(question()->text, QStringLiteral("Подготовлен исполняемый модуль программы: ") +
                                    target + QStringLiteral(", Запустить программу?"));
    EXPECT_EQ(question()->caption, QStringLiteral("Внимание"));
    EXPECT_EQ(platform::recordedMessageBoxes().size(), 1u);
    EXPECT_TRUE(QFileInfo(target).isExecutable());
    EXPECT_EQ(frame->startedProgram(), answer == platform::IDYES ? target : QString());
    // The project was saved first and is what the program carries; its path stays as on disk.
    QByteArray embedded;
    ASSERT_EQ(standalone::loadProjectResource(target, 1 << 24, embedded),
              standalone::LookupStatus::Found);
    QFile saved(project);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(embedded, saved.readAll());
    EXPECT_EQ(projectState().projectPath, project);
  }
}

TEST_F(CompileTest, ADialogAndAFullWindowTogetherGiveAnOrdinaryFrame) {
  const struct {
    bool asDialog, full;
    bool maximiseBox, fullScreen;
  } cases[] = {{true, false, false, false}, {false, true, true, true}, {true, true, true, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.asDialog << c.full);
    frame.reset();
    projectState() = ProjectState{};
    projectState().standaloneMode = true;
    projectState().compileParams.asDialog = c.asDialog;
    projectState().compileParams.asFullWindowMax = c.full;
    frame = std::make_unique<testsupport::TestHost<app::CMainFrame>>();
    ASSERT_TRUE(frame->create());
    EXPECT_EQ(frame->windowFlags().testFlag(Qt::WindowMaximizeButtonHint), c.maximiseBox);
    EXPECT_EQ(frame->windowState().testFlag(Qt::WindowFullScreen), c.fullScreen);
  }
}

TEST_F(CompileTest, AStandaloneRunCarriesValuesBetweenTheOperatorTwins) {
  frame.reset();
  projectState() = ProjectState{};
  projectState().standaloneMode = true;
  frame = std::make_unique<testsupport::TestHost<app::CMainFrame>>();
  ASSERT_TRUE(frame->create());
  // The project is opened here, not by the standalone start.
  platform::killTimer(frame->handle(), app::timer::kStandaloneStart);
  ASSERT_TRUE(open(project));
  // Records: the six operator twins, the group box, the three links between operator twins.
  ASSERT_EQ(CCommon::instance().recordCount(), 10);
  // A face is made when a person can first see it: the page shows its operator interface.
  frame->show();
  for (const PageRecord& page : pageTable())
    if (auto* f = dynamic_cast<views::CChildFrame*>(page.frame)) {
      f->showInterface(true);
      f->show();
    }
  QWidget* selector = platform::widgetFromHandle(rec(0).controlWindow());
  selector->findChild<QDoubleSpinBox*>()->setValue(21);  // set before the run: nothing is sent
  frame->runCommand();
  ASSERT_TRUE(frame->isRunning());
  // The start passes reach the operator twins: the selector sends what it holds.
  EXPECT_EQ(getTextProperty(rec(1).dispatch(), 2), QStringLiteral("21.00"));
  selector->findChild<QDoubleSpinBox*>()->setValue(33);
  EXPECT_EQ(getTextProperty(rec(1).dispatch(), 2), QStringLiteral("33.00"));
  frame->runCommand();
}
