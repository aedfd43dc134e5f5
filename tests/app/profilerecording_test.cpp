#include <gtest/gtest.h>
#include <QFileInfo>
#include <QTemporaryDir>

#include "app/commandlineproject.h"
#include "history/sqlitestore.h"
#include "platform/profile.h"
#include "platform/recordinghistory.h"
#include "platform/stendorhome.h"
#include "project/projectfixture.h"

using testsupport::ProjectTest;
using testsupport::WindowProjectTest;

namespace {

const QString kSettings = QString::fromLatin1(platform::profile::kSettingsSection);

void setProfileUrl(const QString& url) {
  platform::profile::writeString(kSettings, QStringLiteral("HistoryUrl"), url);
}

// The captions a store holds values of; empty when it cannot be read.
std::set<QString> recordedCaptions(const QString& path) {
  history::SqliteStore store(path);
  QString error;
  std::set<QString> captions;
  if (!store.openForReading(error)) return captions;
  store.read(
      {}, [&](const history::HistoryValue& v) { return captions.insert(v.caption), true; }, error);
  return captions;
}

class ProfileRecordingTest : public WindowProjectTest {
 protected:
  void TearDown() override {
    if (frame && frame->isRunning()) frame->runCommand();
    setProfileUrl(QString());
    WindowProjectTest::TearDown();
  }
  int historyJournalLines() const {
    int n = 0;
    for (const QString& text : journalTexts())
      n += text.startsWith(QLatin1String("history: this run is not recorded")) ? 1 : 0;
    return n;
  }
  QTemporaryDir dir;
};

}  // namespace

// A run of the editor records where the profile says, and the trend and other readers learn
// where while it runs.
TEST_F(ProfileRecordingTest, TheEditorsRunsRecordWhereTheProfileSays) {
  struct Case {
    QString url, file;  // the profile's entry, the file recorded into ("" none)
  };
  const QString own = dir.filePath(QStringLiteral("own.sqlite"));
  const QString byDefault = platform::stendorHome() + QStringLiteral("history/demo.sqlite");
  const Case cases[] = {
      {QString(), QString()},
      {QStringLiteral("default"), byDefault},
      {QStringLiteral(" sqlite:") + own + u' ', own},
  };
  ASSERT_TRUE(
      app::openCommandLineProject(*frame, QStringLiteral(STENDOR_SOURCE_DIR "/examples/demo.sdx")));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url.toStdString());
    setProfileUrl(c.url);
    frame->runCommand();
    ASSERT_TRUE(frame->isRunning());
    const platform::RecordingHistory recording = platform::recordingHistory();
    if (c.file.isEmpty()) {
      EXPECT_TRUE(recording.url.isEmpty());
    } else {
      EXPECT_FALSE(recording.url.isEmpty());
      EXPECT_EQ(QFileInfo(recording.projectFile).fileName(), QStringLiteral("demo.sdx"));
    }
    frame->runCommand();
    EXPECT_TRUE(platform::recordingHistory().url.isEmpty()) << "cleared at the stop";
    if (!c.file.isEmpty()) {
      // The demo's watched indicator got its value at the start.
      EXPECT_FALSE(recordedCaptions(c.file).empty()) << c.file.toStdString();
    }
  }
  EXPECT_EQ(historyJournalLines(), 0);
}

// A store that cannot be opened is one journal line per run, and the run goes on.
TEST_F(ProfileRecordingTest, AStoreThatCannotBeOpenedIsJournalledAndTheRunGoesOn) {
  QFile plain(dir.filePath(QStringLiteral("plain")));
  ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
  plain.write("not a folder");
  plain.close();
  const QString notSqlite = dir.filePath(QStringLiteral("text.sqlite"));
  QFile text(notSqlite);
  ASSERT_TRUE(text.open(QIODevice::WriteOnly));
  text.write("some other program's file, long enough to be no SQLite header at all");
  text.close();
  ASSERT_TRUE(
      app::openCommandLineProject(*frame, QStringLiteral(STENDOR_SOURCE_DIR "/examples/demo.sdx")));
  int expected = 0;
  for (const QString& url :
       {QStringLiteral("ftp://nowhere"), QStringLiteral("sqlite:") + plain.fileName() + "/h.sqlite",
        QStringLiteral("sqlite:") + notSqlite}) {
    SCOPED_TRACE(url.toStdString());
    setProfileUrl(url);
    frame->runCommand();
    EXPECT_TRUE(frame->isRunning());
    EXPECT_EQ(historyJournalLines(), ++expected);
    EXPECT_TRUE(platform::recordingHistory().url.isEmpty());
    frame->runCommand();
    EXPECT_FALSE(frame->isRunning());
  }
  // The other program's file is left as it was.
  QFile again(notSqlite);
  ASSERT_TRUE(again.open(QIODevice::ReadOnly));
  EXPECT_TRUE(again.readAll().startsWith("some other program's file"));
}

// A headless run records only what --history names, whatever the profile says.
TEST_F(ProjectTest, AHeadlessHostRecordsNothingFromTheProfile) {
  setProfileUrl(QStringLiteral("default"));
  ASSERT_TRUE(
      app::openCommandLineProject(*frame, QStringLiteral(STENDOR_SOURCE_DIR "/examples/demo.sdx")));
  frame->runCommand();
  EXPECT_TRUE(platform::recordingHistory().url.isEmpty());
  frame->runCommand();
  setProfileUrl(QString());
  EXPECT_FALSE(QFileInfo::exists(platform::stendorHome() + QStringLiteral("history/demo.sqlite")));
}
