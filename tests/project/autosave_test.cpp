// Autosave, the recovery offer and the configuration files of standalone runs.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>
#include <QDialog>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>
#include <csignal>
#include <pugixml.hpp>
#include <thread>

#include "platform/runmode.h"
#include "project/autosave.h"
#include "project/configfiles.h"
#include "project/projectwriter.h"
#include "project/untitledautosave.h"
#include "projectfixture.h"
#include "support/files.h"

using namespace project;

namespace {
using testsupport::readAll;

class AutosaveTest : public testsupport::ProjectTest {
 protected:
  QString config() const { return frame->configFolder(); }
  static void write(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
  }
  static void setModified(const QString& path, const QDateTime& time) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_TRUE(f.setFileTime(time, QFileDevice::FileModificationTime));
  }
  // A project document parses and is complete.
  static bool wholeProject(const QByteArray& bytes) {
    pugi::xml_document doc;
    return doc.load_buffer(bytes.constData(), static_cast<size_t>(bytes.size())) &&
           std::string(doc.document_element().name()) == "Project" &&
           bytes.endsWith("</Project>\r\n");
  }
};

}  // namespace

TEST(AutosaveNames, FollowTheProjectFileNameInTheConfigurationFolder) {
  // A file name that already has .sdx is written as it stands, with _autosave at its end; the
  // empty path and "plain" get .sdx added on writing. Both slashes and backslashes separate
  // folders.
  const struct {
    const char* projectPath;
    const char* name;
    const char* written;
  } cases[] = {
      {"", "/c/_autosave", "/c/_autosave.sdx"},
      {"/home/u/Projects/test.sdx", "/c/test.sdx_autosave", "/c/test.sdx_autosave"},
      {"C:\\Projects\\plan.sdx", "/c/plan.sdx_autosave", "/c/plan.sdx_autosave"},
      {"plain", "/c/plain_autosave", "/c/plain_autosave.sdx"},
  };
  for (const auto& c : cases) {
    const QString path = QString::fromUtf8(c.projectPath);
    EXPECT_EQ(autosaveFileName(QStringLiteral("/c/"), path), QString::fromUtf8(c.name));
    EXPECT_EQ(autosaveWrittenFile(QStringLiteral("/c/"), path), QString::fromUtf8(c.written));
  }
  // The program name is lower-cased and loses both .exe endings, whatever their case, and the
  // number follows directly: Plant.EXE.exe with 3 gives plant3, line with -101 gives line-101.
  EXPECT_EQ(configurationFileName(QStringLiteral("/cfg/"), QStringLiteral("/opt/Plant.EXE.exe"), 3),
            QStringLiteral("/cfg/plant3.scfg"));
  EXPECT_EQ(configurationFileName(QStringLiteral("/cfg/"), QStringLiteral("/opt/line"), -101),
            QStringLiteral("/cfg/line-101.scfg"));
}

TEST_F(AutosaveTest, WithoutAPathWritesAutosaveSdxAndNeverWhileRunningOrBusy) {
  ASSERT_TRUE(open(fixture("twins.sdx")));
  // Set beforehand so that the last check can show that an autosave does not clear it.
  projectState().modified = true;
  const QString file = config() + QStringLiteral("_autosave.sdx");
  QFile::remove(file);
  // The running case comes first: after a saved round the file would exist and could not show that
  // a skipped one writes nothing.
  for (const bool running : {true, false}) {
    projectState().running = running;
    EXPECT_EQ(frame->autosaveNow(),
              running ? AutosaveOutcome::SkippedRunning : AutosaveOutcome::Saved);
    EXPECT_EQ(QFile::exists(file), !running);
  }
  projectState().busy = true;
  EXPECT_EQ(frame->autosaveNow(), AutosaveOutcome::SkippedBusy);
  projectState().busy = false;
  // A tick that comes while a modal dialog is up waits for the next one.
  QDialog dialog;
  // Starts as the outcome that is not expected, so a timer that never fired would fail the check
  // below.
  AutosaveOutcome duringDialog = AutosaveOutcome::Saved;
  // The zero timer fires only once exec() runs its loop, so autosaveNow() is called with the
  // dialog open; reject() then lets exec() return.
  QTimer::singleShot(0, &dialog, [&] {
    duringDialog = frame->autosaveNow();
    dialog.reject();
  });
  dialog.exec();
  EXPECT_EQ(duringDialog, AutosaveOutcome::SkippedBusy);
  // The copy is the whole project; the path and the modified flag stay as they were.
  EXPECT_TRUE(wholeProject(readAll(file)));
  EXPECT_TRUE(projectState().projectPath.isEmpty());
  EXPECT_TRUE(projectState().modified);
}

// A child process autosaves over the same file again and again and is killed at some moment.
// Whatever stage it had reached, the file under the final name must still be a complete project,
// so a new copy may not be written straight over the old one.
TEST_F(AutosaveTest, AKilledAutosaveLeavesThePreviousCopyWhole) {
  ASSERT_TRUE(open(fixture("twins.sdx")));
  QTemporaryDir dir;
  projectState().projectPath = dir.filePath(QStringLiteral("plan.sdx"));
  ASSERT_EQ(Autosave(*frame, config()), AutosaveOutcome::Saved);
  const QString file = autosaveWrittenFile(config(), projectState().projectPath);
  ASSERT_TRUE(wholeProject(readAll(file)));
  for (int delayMs : {1, 3, 7, 15, 30}) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // The loop also keeps the child from returning into the test runner, where it would carry on
      // with the remaining tests as a second process.
      for (;;) Autosave(*frame, config());  // until killed, in the middle of some write
    }
    // Different delays let the kill fall at different stages of a write.
    std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
    ASSERT_EQ(kill(child, SIGKILL), 0);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // Confirms that the child was ended by the signal and did not crash out or exit by a normal
    // path before the file is judged.
    EXPECT_TRUE(WIFSIGNALED(status));
    EXPECT_TRUE(wholeProject(readAll(file))) << delayMs;
  }
}

TEST_F(AutosaveTest, RecoveryIsOfferedOnlyForANewerDifferentCopyAndYesKeepsTheProjectPath) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("plan.sdx"));
  ASSERT_TRUE(QFile::copy(fixture("twins.sdx"), path));
  const QString copy = autosaveWrittenFile(config(), path);
  // The autosave copy holds a project with no components at all.
  write(copy,
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<Project><Page name=\"p\"/></Project>\r\n");
  const QDateTime now = QDateTime::currentDateTime();
  const QString question =
      QStringLiteral("Найдена более новая автоматически сохранённая копия проекта. Открыть её?");
  platform::setHeadless(false);
  // The record count tells which file was loaded: twins.sdx gives 8 records, the autosave copy
  // without components gives 0.
  const struct {
    int ageOfCopy;  // seconds relative to the project file
    int answer;
    bool asked;
    int records;
  } cases[] = {
      {-60, platform::IDYES, false, 8},  // older: the project opens unasked
      {+60, platform::IDNO, true, 8},    // newer, No: the project
      {+60, platform::IDYES, true, 0},   // newer, Yes: the copy
  };
  for (const auto& c : cases) {
    // Each case starts with nothing open, so records and flags left by the case before cannot pass
    // for its result.
    frame->discardProject();
    projectState() = ProjectState{};
    // Both times are set from the same now, so the age difference is exactly that of the row and
    // does not depend on how fast the files were written.
    setModified(path, now);
    setModified(copy, now.addSecs(c.ageOfCopy));
    platform::clearRecordedMessageBoxes();
    // The first case leaves its Yes unused and the second needs No, so this call has to replace
    // the script, not add to it.
    platform::scriptMessageBoxAnswers({c.answer});
    const OpenOutcome outcome = OpenProjectOfferingAutosave(*frame, config(), path);
    EXPECT_TRUE(outcome.loaded);
    const auto& boxes = platform::recordedMessageBoxes();
    EXPECT_EQ(!boxes.empty() && boxes.front().text == question, c.asked) << c.ageOfCopy;
    EXPECT_EQ(boxes.size(), c.asked ? 1u : 0u);
    EXPECT_EQ(common.recordCount(), c.records);
    if (c.asked && c.answer == platform::IDYES) {
      // The recovered content stays tied to the real project file, not to the autosave copy, and
      // counts as modified because that file does not hold it yet.
      EXPECT_EQ(projectState().projectPath, path);
    }
    EXPECT_EQ(projectState().modified, c.asked && c.answer == platform::IDYES);
  }
  platform::scriptMessageBoxAnswers({});
  // A copy that is only another save of the same project is not offered; headless runs never ask.
  ASSERT_TRUE(SaveProject(*frame, path));
  // QFile::copy does not overwrite an existing file, so the old copy has to go first.
  QFile::remove(copy);
  ASSERT_TRUE(QFile::copy(path, copy));
  setModified(copy, now.addSecs(120));
  // The copy is 120 seconds newer but has the same content, so the time alone does not lead to an
  // offer.
  EXPECT_FALSE(autosaveIsNewer(config(), path));
  write(copy, "<Project/>");
  // Writing the copy has just changed its time, so the 120 seconds are set again; now the content
  // differs too and the copy counts.
  setModified(copy, now.addSecs(120));
  EXPECT_TRUE(autosaveIsNewer(config(), path));
  platform::setHeadless(true);
  platform::clearRecordedMessageBoxes();
  OpenProjectOfferingAutosave(*frame, config(), path);
  EXPECT_TRUE(platform::recordedMessageBoxes().empty());
}

TEST_F(AutosaveTest, AnUntitledProjectKilledAfterItsAutosaveIsOfferedAtTheNextStart) {
  // A save names the project anew and a load the links; everything else comes back as it was.
  static const QRegularExpression guid(QStringLiteral("(ProjectGUID|ownGUID)=\"[^\"]*\""));
  auto content = [](const QString& path) {
    return QString::fromUtf8(readAll(path)).remove(guid).toStdString();
  };
  const QString file = untitledAutosaveFile(config());
  EXPECT_EQ(file, config() + QStringLiteral("_autosave.sdx"));
  const QString question =
      QStringLiteral("Найдена более новая автоматически сохранённая копия проекта. Открыть её?");
  QTemporaryDir dir;
  platform::setHeadless(false);
  for (const int answer : {platform::IDYES, platform::IDNO}) {
    QFile::remove(file);
    // A run that never named its project autosaves it and is killed without a close.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      if (!open(fixture("twins.sdx"))) _exit(2);
      projectState().projectPath.clear();
      if (frame->autosaveNow() != AutosaveOutcome::Saved) _exit(3);
      for (;;) pause();
    }
    // The copy appears only whole (written aside, then renamed).
    for (int i = 0; i < 1000 && !QFileInfo(file).isFile(); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_EQ(kill(child, SIGKILL), 0);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << WEXITSTATUS(status);
    ASSERT_TRUE(wholeProject(readAll(file)));
    const std::string left = content(file);

    // The next start: an empty first page, then the offer.
    frame->discardProject();
    projectState() = ProjectState{};
    ASSERT_TRUE(frame->executeNewPage());
    platform::clearRecordedMessageBoxes();
    platform::scriptMessageBoxAnswers({answer});
    frame->offerUntitledAutosave();
    const auto& boxes = platform::recordedMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes.front().text, question);
    if (answer == platform::IDNO) {
      EXPECT_FALSE(QFile::exists(file));  // declined: gone
      EXPECT_EQ(common.recordCount(), 0);
      continue;
    }
    // Recovered as it was, still without a name and with the work unsaved.
    EXPECT_EQ(common.recordCount(), 8);
    EXPECT_TRUE(projectState().projectPath.isEmpty());
    EXPECT_TRUE(projectState().modified);
    const QString saved = dir.filePath(QStringLiteral("recovered.sdx"));
    ASSERT_TRUE(SaveProject(*frame, saved));
    EXPECT_EQ(content(saved), left);
    // Kept until the next autosave replaces it; a normal exit then removes it.
    EXPECT_TRUE(QFile::exists(file));
    frame->removeOwnUntitledAutosave();
    EXPECT_FALSE(QFile::exists(file));
  }
  platform::scriptMessageBoxAnswers({});
  // Nothing left: nothing asked. Headless runs never ask and keep the copy.
  platform::clearRecordedMessageBoxes();
  EXPECT_EQ(OfferUntitledAutosave(*frame, config()), UntitledRecovery::NothingToOffer);
  ASSERT_TRUE(QFile::copy(fixture("twins.sdx"), file));
  platform::setHeadless(true);
  EXPECT_EQ(OfferUntitledAutosave(*frame, config()), UntitledRecovery::NothingToOffer);
  EXPECT_TRUE(platform::recordedMessageBoxes().empty());
  // A copy this run neither wrote nor recovered is another run's: a normal exit keeps it.
  frame->removeOwnUntitledAutosave();
  EXPECT_TRUE(QFile::exists(file));
  QFile::remove(file);
}

TEST_F(AutosaveTest, TheStandaloneStartPrefersItsConfigurationFileOnlyForTheSameProjectGuid) {
  QTemporaryDir dir;
  const QString extracted = dir.filePath(QStringLiteral("plant.tmp"));
  const QString configFile = dir.filePath(QStringLiteral("plant3.scfg"));
  // Builds the smallest project that carries the two attributes the choice depends on.
  auto project = [](const char* save, const char* guid) {
    return QByteArray(
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<Project><CompileParams "
               "SaveConfigOnClose=\"") +
           save + "\" ProjectGUID=\"" + guid + "\"/></Project>\r\n";
  };
  const char* same = "{11111111-1111-1111-1111-111111111111}";
  const char* other = "{22222222-2222-2222-2222-222222222222}";
  // With SaveConfigOnClose on, a configuration file of the same project wins, one of another
  // project is passed over, and one that does not parse leaves no start file at all. With it off,
  // the configuration file is ignored, even a broken one.
  const struct {
    const char* saveConfig;
    const char* configGuid;  // null: no configuration file; "": not XML
    int chosen;              // 0 extracted, 1 configuration file, 2 nothing
  } cases[] = {
      {"True", same, 1}, {"True", other, 0}, {"True", nullptr, 0},
      {"True", "", 2},   {"False", same, 0}, {"False", "", 0},
  };
  for (const auto& c : cases) {
    // The extracted project has the same GUID in each row; the setting that decides is the one in
    // this file, not the one in the configuration file.
    write(extracted, project(c.saveConfig, same));
    // Removed in each round, so a file from the row before cannot stand in where the row asks for
    // none.
    QFile::remove(configFile);
    if (c.configGuid)
      write(configFile, *c.configGuid ? project("True", c.configGuid) : QByteArray("<Project"));
    const QString expected[] = {extracted, configFile, QString()};
    EXPECT_EQ(chooseStandaloneStartFile(extracted, configFile), expected[c.chosen])
        << c.saveConfig << ' ' << (c.configGuid ? c.configGuid : "none");
  }
  EXPECT_TRUE(
      chooseStandaloneStartFile(dir.filePath(QStringLiteral("gone.tmp")), configFile).isEmpty());

  // On close: with SaveConfigOnClose off the configuration file is never touched.
  ASSERT_TRUE(open(fixture("twins.sdx")));
  // Text that is no project, so that any write to the file would show.
  write(configFile, "kept");
  projectState().standaloneMode = true;
  projectState().compileParams.saveConfigOnClose = false;
  EXPECT_FALSE(SaveConfigurationOnClose(*frame, configFile));
  EXPECT_EQ(readAll(configFile), QByteArray("kept"));
  projectState().compileParams.saveConfigOnClose = true;
  EXPECT_TRUE(SaveConfigurationOnClose(*frame, configFile));
  EXPECT_TRUE(wholeProject(readAll(configFile)));
  // The temporary copy goes (read-only or not), the configuration file stays.
  QFile(extracted).setPermissions(QFileDevice::ReadOwner);
  // True means the file was removed; the call below returns false for the .scfg file and leaves it
  // in place.
  EXPECT_TRUE(removeStandaloneTemporaryFile(extracted));
  EXPECT_FALSE(QFile::exists(extracted));
  EXPECT_FALSE(removeStandaloneTemporaryFile(configFile));
  EXPECT_TRUE(QFile::exists(configFile));
}
