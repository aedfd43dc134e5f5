#include "automation/alarmlines.h"

#include <gtest/gtest.h>

using automation::AlarmLine;

// Lines come back as they went, whatever their captions and messages hold: a tab or a line break
// in a text can neither make a field nor a line of its own.
TEST(AlarmLinesTest, LinesSurviveTheirTextsAndBrokenLinesAreLeftOut) {
  const std::vector<AlarmLine> lines = {
      {1767225600123, 1, QStringLiteral("active-unacknowledged"), QStringLiteral("Давление"),
       QStringLiteral("вне границ -2 … 0.5")},
      {-5, 4, QStringLiteral("cleared-unacknowledged"), QStringLiteral("a\tb\nc\rd"),
       QStringLiteral("\tmessage\n")},
      {0, 2, QString(), QString(), QString()},
  };
  const std::vector<AlarmLine> back =
      automation::decodeAlarmLines(automation::encodeAlarmLines(lines));
  ASSERT_EQ(back.size(), 3u);
  EXPECT_EQ(back[0], lines[0]);
  EXPECT_EQ(back[1].caption, QStringLiteral("a b c d"));
  EXPECT_EQ(back[1].message, QStringLiteral(" message "));
  EXPECT_EQ(back[1].timeMs, -5);
  EXPECT_EQ(back[2], lines[2]);
  EXPECT_TRUE(automation::decodeAlarmLines(QString()).empty());

  const QString broken = QStringLiteral(
      "12\t1\tactive-unacknowledged\tA\n"     // a field short
      "x\t1\tactive-unacknowledged\tA\tm\n"   // no time
      "12\tp\tactive-unacknowledged\tA\tm\n"  // no priority
      "13\t2\tactive-acknowledged\tB\tm\textra\n"
      "14\t3\tactive-acknowledged\tC\tm");
  const std::vector<AlarmLine> kept = automation::decodeAlarmLines(broken);
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_EQ(kept[0].caption, QStringLiteral("C"));
}
