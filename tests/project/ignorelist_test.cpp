/*
 * Checks the ignore list in two stages: parseIgnoreList() turns text into records, and
 * readIgnoreList() fills the list behind ignoreList() and isIgnored() from a file, reporting a
 * missing one by message box. The list and the recorded boxes outlive a single call, so the file
 * test clears the boxes before it counts them.
 */
#include <gtest/gtest.h>
#include <QDir>
#include <QFile>

#include "platform/messagebox.h"
#include "platform/stendorhome.h"
#include "project/ignorelist.h"

using namespace project;

// Tokens count by order alone: group, name, ProgID, help. Text outside the angle brackets, such as
// the x in the third record, is passed over.
TEST(IgnoreList, TokensAreTakenByPositionBetweenBeginAndEnd) {
  const auto records =
      parseIgnoreList(QStringLiteral("noise <begin><3><Осциллограф><QOV.Scope.1><help><extra><end>"
                                     " between <begin><1><><QOV.NoName.1><end>"
                                     "<begin> <2> x <Генератор> <QOV.Gen.1><end><begin><4><Last>"));
  ASSERT_EQ(records.size(), 3u);
  EXPECT_EQ(records[0].group, 3);
  EXPECT_EQ(records[0].name, QStringLiteral("Осциллограф"));
  EXPECT_EQ(records[0].progId, QStringLiteral("QOV.Scope.1"));
  EXPECT_EQ(records[0].help, QStringLiteral("help"));
  EXPECT_EQ(records[1].progId, QStringLiteral("QOV.Gen.1"));  // the nameless record was dropped
  EXPECT_EQ(records[2].name, QStringLiteral("Last"));         // an unterminated record still counts
  EXPECT_TRUE(records[2].progId.isEmpty());
}

TEST(IgnoreList, AtMostAThousandRecordsAreExamined) {
  QString text;
  // Writes 1005 complete records, so the 1000 that come back show the cap and not the end of the
  // text.
  for (int i = 0; i < 1005; ++i) text += QStringLiteral("<begin><1><n%1><P.%1><end>").arg(i);
  EXPECT_EQ(parseIgnoreList(text).size(), 1000u);
}

TEST(IgnoreList, AMissingFileIsReportedAndLeavesTheListEmpty) {
  const QString folder = platform::workingFolder();
  QDir().mkpath(folder);
  // A file left by an earlier run would hide the missing-file message.
  QFile::remove(folder + QStringLiteral("_IgnoreInfo.inf"));
  platform::clearRecordedMessageBoxes();
  readIgnoreList(folder);
  ASSERT_EQ(platform::recordedMessageBoxes().size(), 1u);
  EXPECT_EQ(platform::recordedMessageBoxes()[0].text,
            folder + QStringLiteral("_IgnoreInfo.inf: Файл не найден"));
  EXPECT_TRUE(ignoreList().empty());

  QFile f(folder + QStringLiteral("_IgnoreInfo.inf"));
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("<begin><1><Ignored><QOV.Ignored.1><end>");
  // The text has to be on disk before readIgnoreList() opens the file by its path.
  f.close();
  readIgnoreList(folder);
  EXPECT_TRUE(isIgnored(QStringLiteral("QOV.Ignored.1")));
  EXPECT_FALSE(isIgnored(QStringLiteral("QOV.Other.1")));
  platform::clearRecordedMessageBoxes();
  readIgnoreList({});  // no library folder: nothing read, nothing said
  EXPECT_TRUE(platform::recordedMessageBoxes().empty());
}

TEST(IgnoreList, RecordsAndTokensAreCutAsTheTableSays) {
  QString hundred;
  for (int i = 0; i < 100; ++i) hundred += QStringLiteral("<t>");
  // In the row with 100 tokens the first "t" is not a number and gives group 0, and the second is
  // the name. The <begin> after them then opens a record of its own, giving group 5 and "inner".
  const struct {
    QString text;
    std::vector<std::pair<int, const char*>> records;  // group and name of each record kept
  } cases[] = {
      {QStringLiteral("<begin><3><Name><QOV.A.1><end>"), {{3, "Name"}}},
      {QStringLiteral("x<begin><1><a><P><end>junk <b> <begin> <2> - <b><Q><end>"),
       {{1, "a"}, {2, "b"}}},
      {QStringLiteral("<begin><1><><P><end><begin><2><kept><Q><end>"), {{2, "kept"}}},
      // After 100 tokens the record ends unread: what follows is searched for the next record.
      {QStringLiteral("<begin>") + hundred + QStringLiteral("<begin><5><inner><P><end>"),
       {{0, "t"}, {5, "inner"}}},
      {QStringLiteral("no records at all"), {}},
  };
  for (const auto& c : cases) {
    const auto records = parseIgnoreList(c.text);
    // Fatal, because the loop below indexes both lists by the same position.
    ASSERT_EQ(records.size(), c.records.size()) << c.text.toStdString();
    for (std::size_t i = 0; i < records.size(); ++i) {
      EXPECT_EQ(records[i].group, c.records[i].first) << c.text.toStdString();
      EXPECT_EQ(records[i].name, QString::fromUtf8(c.records[i].second)) << c.text.toStdString();
    }
  }
}
