/*
 * Drives messageBox without a user, with answers from a script and then from a default that
 * depends on the buttons; both tests first clear the shared record, since earlier boxes would
 * upset the counts.
 */
#include <gtest/gtest.h>

#include "platform/messagebox.h"

using namespace platform;

TEST(MessageBox, RecordsEveryBoxAndAnswersFromTheScriptThenTheDefault) {
  clearRecordedMessageBoxes();
  scriptMessageBoxAnswers({IDCANCEL});
  EXPECT_EQ(messageBox(QStringLiteral("Удалить?"), QStringLiteral("Внимание"),
                       MB_OKCANCEL | MB_ICONWARNING),
            IDCANCEL);
  // The script held one answer, now used up, so the default applies; the empty caption is recorded
  // as kDefaultCaption.
  EXPECT_EQ(messageBox(QStringLiteral("Сохранить?"), {}, MB_YESNOCANCEL), IDYES);
  EXPECT_EQ(messageBox(QStringLiteral("Готово")), IDOK);
  const auto& boxes = recordedMessageBoxes();
  ASSERT_EQ(boxes.size(), 3u);
  EXPECT_EQ(boxes[0].caption, QStringLiteral("Внимание"));
  EXPECT_EQ(boxes[0].answer, IDCANCEL);
  EXPECT_EQ(boxes[1].caption, QString::fromLatin1(kDefaultCaption));
  EXPECT_EQ(boxes[2].text, QStringLiteral("Готово"));
}

TEST(MessageBox, KeepsOnlyTheLatestBoxesOfALongRun) {
  clearRecordedMessageBoxes();
  // The texts run from 0 to shown - 1, so 250 boxes drop out and the oldest one left reads "250".
  const std::size_t shown = kRecordedMessageBoxes + 250;
  for (std::size_t i = 0; i < shown; ++i) messageBox(QString::number(i));
  const auto& boxes = recordedMessageBoxes();
  ASSERT_EQ(boxes.size(), kRecordedMessageBoxes);
  // The oldest went first; the newest are there in order.
  EXPECT_EQ(boxes.front().text, QString::number(shown - kRecordedMessageBoxes));
  EXPECT_EQ(boxes.back().text, QString::number(shown - 1));
  clearRecordedMessageBoxes();
  EXPECT_TRUE(recordedMessageBoxes().empty());
}
