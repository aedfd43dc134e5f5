// Closing the main window: the save question on every close path, and what Close leaves behind.

#include <gtest/gtest.h>
#include <QFile>
#include <QTemporaryDir>

#include "app/pagearea.h"
#include "app/pagetabs.h"
#include "platform/commandids.h"
#include "platform/messagebox.h"
#include "platform/messages.h"
#include "platform/usermessages.h"
#include "project/projectfixture.h"

using namespace project;
using testsupport::WindowProjectTest;

namespace {

// Compared with the whole text of a box, so it has to change together with the question the window
// asks.
const QString kQuestion = QStringLiteral("Сохранить изменения в Stendor программе?");

class CloseTest : public WindowProjectTest {
 protected:
  // Counts since the last clearRecordedMessageBoxes(). Boxes with another text are passed over, so
  // the notice that comes before the question on the automation path does not add to the number.
  int questionsAsked() const {
    int n = 0;
    for (const auto& box : platform::recordedMessageBoxes()) n += box.text == kQuestion;
    return n;
  }
  // A project file of its own, opened and modified.
  QString openModifiedCopy() {
    // The tests save over this file, so they work on a copy and leave the fixture as it is.
    const QString path = m_dir.filePath(QStringLiteral("plan.sdx"));
    // QFile::copy does not overwrite, and a test may call this twice with the same path, so the
    // earlier copy has to go first.
    QFile::remove(path);
    EXPECT_TRUE(QFile::copy(fixture("twins.sdx"), path));
    // The copy takes over the permissions of its source; from a read-only source tree it could not
    // be saved to.
    QFile(path).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    projectState().projectPath = path;
    EXPECT_TRUE(open(path));
    // Set after the opening, so the project counts as modified whatever the opening does to the
    // flag.
    projectState().modified = true;
    return path;
  }
  QTemporaryDir m_dir;
};

}  // namespace

TEST_F(CloseTest, TheQuestionIsAskedWhenAModifiedProjectHoldsAnyComponentRecord) {
  const struct {
    const char* what;
    int records;  // placed components (-1: twins.sdx)
    bool modified;
    int questions;
  } cases[] = {
      {"empty project", 0, true, 0},
      {"one component, modified", 1, true, 1},  // closing unasked would lose it
      {"unmodified project", -1, false, 0},
      {"modified project", -1, true, 1},
  };
  for (const auto& c : cases) {
    // Each case starts from no project and a fresh state; records or a modified flag left by the
    // case before would change whether the question comes.
    frame->discardProject();
    projectState() = ProjectState{};
    if (c.records < 0) {
      ASSERT_TRUE(open(fixture("twins.sdx")));
    } else {
      frame->newPage();
      // With 0 records the loop places nothing: the project then has a page and is marked
      // modified, but there is no component to lose and no question.
      for (int i = 0; i < c.records; ++i)
        pageTable().front().frame->designView()->createComponentSite(
            *platform::Guid::parse(u"{5E1D7C3A-9B2F-4C61-8D4E-1A2B3C4D5E6F}"),
            QStringLiteral("QOV.TestBlock.1"), platform::Guid::create(), false);
    }
    projectState().modified = c.modified;
    platform::clearRecordedMessageBoxes();
    // Cancel makes the return value tell the two outcomes apart: if the question comes, the
    // sequence stops and returns false; if it does not, the answer goes unused and the sequence
    // returns true.
    platform::scriptMessageBoxAnswers({platform::IDCANCEL});
    EXPECT_EQ(frame->runCloseSequence(), c.questions == 0) << c.what;
    EXPECT_EQ(questionsAsked(), c.questions) << c.what;
  }
  platform::scriptMessageBoxAnswers({});
}

TEST_F(CloseTest, EveryClosePathAsksAndCancelKeepsTheProgramAndTheProject) {
  const QString path = openModifiedCopy();
  const int records = common.recordCount();
  const struct {
    const char* what;
    std::function<void()> close;
    // One Cancel is enough for a path that shows only the question. The automation path lists two
    // answers, because its notice takes the first one, OK, and Cancel would otherwise never reach
    // the question.
    std::deque<int> answers = {platform::IDCANCEL};
  } paths[] = {
      {"the window's close box", [&] { frame->close(); }},
      {"Выход", [&] { frame->commands().execute(platform::kCmdExit); }},
      {"В&ыйти из программы", [&] { frame->commands().execute(platform::kCmdExitProgram); }},
      {"Закрыть все окна", [&] { frame->commands().execute(platform::kCmdCloseAllWindows); }},
      {"the page's ×", [&] { frame->pageArea().tabs()->onCloseClicked(); }},
      // "close by automation" is shown first.
      {"automation (0x501)",
       [&] { platform::sendMessage(frame->handle(), platform::kMsgCloseByAutomation, 0, 0); },
       {platform::IDOK, platform::IDCANCEL}},
  };
  for (const auto& p : paths) {
    platform::clearRecordedMessageBoxes();
    platform::scriptMessageBoxAnswers(p.answers);
    p.close();
    // Lets anything a path has queued run before the checks look at the project.
    QApplication::processEvents();
    EXPECT_EQ(questionsAsked(), 1) << p.what;
    EXPECT_EQ(common.recordCount(), records) << p.what;
    EXPECT_EQ(pageTable().size(), 2u) << p.what;
    EXPECT_EQ(projectState().projectPath, path) << p.what;
  }
  platform::scriptMessageBoxAnswers({});
}

TEST_F(CloseTest, NoSavesNothingButAddsTheRecentFileAndYesSaves) {
  // Both answers use the same path, so the second round opens a new copy; discardProject() at the
  // end of the round clears the window for it.
  for (const int answer : {platform::IDNO, platform::IDYES}) {
    const QString path = openModifiedCopy();
    QFile original(path);
    ASSERT_TRUE(original.open(QIODevice::ReadOnly));
    const QByteArray before = original.readAll();
    original.close();
    // An empty file is enough: it only has to exist, so that its absence after the close shows it
    // was removed.
    QFile(frame->workingFolder() + QStringLiteral("copy.xml")).open(QIODevice::WriteOnly);
    platform::scriptMessageBoxAnswers({answer});
    // No and Yes both let the close go on; of the three answers only Cancel makes the sequence
    // return false.
    EXPECT_TRUE(frame->runCloseSequence());
    QFile after(path);
    ASSERT_TRUE(after.open(QIODevice::ReadOnly));
    // One check for both answers: after No the bytes must be the same, after Yes they must differ,
    // since the project is written out anew.
    EXPECT_EQ(after.readAll() == before, answer == platform::IDNO);
    ASSERT_FALSE(frame->recentFiles().files().isEmpty());
    EXPECT_EQ(frame->recentFiles().files().front(), path);
    // The clipboard and merge files of the working folder go with the program.
    EXPECT_FALSE(QFile::exists(frame->workingFolder() + QStringLiteral("copy.xml")));
    frame->discardProject();
  }
}

TEST_F(CloseTest, ClosingARunningProjectStopsIt) {
  ASSERT_TRUE(open(fixture("twins.sdx")));
  frame->runCommand();
  ASSERT_TRUE(frame->isRunning());
  // Nothing between the start and this call stops the run, so the sequence has to do it itself.
  EXPECT_TRUE(frame->runCloseSequence());
  EXPECT_FALSE(frame->isRunning());
}

TEST_F(CloseTest, DiscardingIntoTheRecentFilesKeepsNothingOfTheProjectButItsName) {
  const QString path = openModifiedCopy();
  // The project is modified, yet no answer is scripted: this call discards without going through
  // the question.
  frame->discardProjectIntoRecentFiles();
  EXPECT_EQ(common.recordCount(), 0);
  EXPECT_TRUE(pageTable().empty());
  ASSERT_FALSE(frame->recentFiles().files().isEmpty());
  EXPECT_EQ(frame->recentFiles().files().front(), path);
}
