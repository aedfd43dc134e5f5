#include <gtest/gtest.h>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "app/helptopic.h"
#include "app/setup.h"
#include "platform/messagebox.h"
#include "platform/stendorhome.h"
#include "project/library.h"
#include "support/testmodules.h"

namespace {

QString readText(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

}  // namespace

// Help opens something real: the overview and a page for every component the bundled library
// lists, copied into the working folder by the setup.
TEST(SetupTest, EveryBundledComponentHasAHelpPageAfterSetup) {
  const QString data = QStringLiteral(STENDOR_SOURCE_DIR "/data");
  app::runSetup(QString(), data);
  const QString working = platform::workingFolder();

  const QString library = readText(working + QStringLiteral("_LibInfo.xml"));
  ASSERT_FALSE(library.isEmpty());
  QStringList topics{QStringLiteral("1_About")};
  const QRegularExpression progIds(QStringLiteral("ProgID=\"([^\"]+)\""));
  for (auto it = progIds.globalMatch(library); it.hasNext();)
    topics << it.next().captured(1).replace(u'.', u'_');
  ASSERT_GT(topics.size(), 1);

  for (const QString& topic : topics) {
    SCOPED_TRACE(topic.toStdString());
    const QString page = readText(app::helpPage(working, topic));
    EXPECT_TRUE(page.contains(QStringLiteral("<h1>"))) << "no help page";
  }
}

// A page the user changed is not overwritten by a later setup.
TEST(SetupTest, SetupKeepsAHelpPageTheUserChanged) {
  const QString data = QStringLiteral(STENDOR_SOURCE_DIR "/data");
  app::runSetup(QString(), data);
  const QString page = app::helpPage(platform::workingFolder(), QStringLiteral("1_About"));
  {
    QFile f(page);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write("own text");
  }
  app::runSetup(QString(), data);
  EXPECT_EQ(readText(page), QStringLiteral("own text"));
}

// A bundled file the user never changed follows a newer version; one the user changed stays.
TEST(SetupTest, ABundledFileFollowsNewVersionsUntilTheUserChangesIt) {
  QTemporaryDir dir;
  const QString source = dir.filePath(QStringLiteral("source.xml"));
  const QString target = dir.filePath(QStringLiteral("work/lib.xml"));
  const QString pristine = dir.filePath(QStringLiteral("work/.bundled/lib.xml"));
  QDir().mkpath(dir.filePath(QStringLiteral("work")));
  auto bundle = [&](const char* text) {
    QFile f(source);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(text);
  };
  bundle("v1");
  app::installBundledFile(source, target, pristine);
  EXPECT_EQ(readText(target), QStringLiteral("v1"));
  bundle("v2");
  app::installBundledFile(source, target, pristine);
  EXPECT_EQ(readText(target), QStringLiteral("v2"));
  {
    QFile f(target);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write("own");
  }
  bundle("v3");
  app::installBundledFile(source, target, pristine);
  EXPECT_EQ(readText(target), QStringLiteral("own"));

  // A file from before the last installed copy was kept: its origin is unknown, so it stays.
  QFile::remove(pristine);
  QFile f(target);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
  f.write("old");
  f.close();
  app::installBundledFile(source, target, pristine);
  EXPECT_EQ(readText(target), QStringLiteral("old"));
}

// A fresh home loads the bundled library without a box or a journal line: both library files are
// installed and every component type it lists is registered by the bundled modules.
TEST(SetupTest, TheBundledLibraryLoadsCleanlyAfterSetup) {
  ASSERT_TRUE(testsupport::registerTestModules());
  app::runSetup(QString(), QStringLiteral(STENDOR_SOURCE_DIR "/data"));
  const QString working = platform::workingFolder();
  const QString description = readText(working + QStringLiteral("_LibInfo.xml"));
  platform::clearRecordedMessageBoxes();
  project::Library library;
  int journalLines = 0;
  library.load(working, [&](int, std::uint32_t, const QString&) { ++journalLines; });
  EXPECT_TRUE(platform::recordedMessageBoxes().empty());
  EXPECT_EQ(journalLines, 0);
  EXPECT_EQ(library.count(), description.count(QStringLiteral("<Component ")));
  EXPECT_GT(library.count(), 0);
  for (const project::LibraryEntry& e : library.entries()) {
    SCOPED_TRACE(e.progId.toStdString());
    EXPECT_FALSE(e.help.isEmpty());
    EXPECT_TRUE(e.inOperate || e.inDesign);
  }
}
