#include <gtest/gtest.h>

#include "platform/messagebox.h"

using namespace platform;

TEST(MessageBox, RecordsEveryBoxAndAnswersFromTheScriptThenTheDefault) {
  clearRecordedMessageBoxes();
  scriptMessageBoxAnswers({IDCANCEL});
  EXPECT_EQ(messageBox(QStringLiteral("Удалить?"), QStringLiteral("Внимание"),
                       MB_OKCANCEL | MB_ICONWARNING),
            IDCANCEL);
  EXPECT_EQ(messageBox(QStringLiteral("Сохранить?"), {}, MB_YESNOCANCEL), IDYES);
  EXPECT_EQ(messageBox(QStringLiteral("Готово")), IDOK);
  const auto& boxes = recordedMessageBoxes();
  ASSERT_EQ(boxes.size(), 3u);
  EXPECT_EQ(boxes[0].caption, QStringLiteral("Внимание"));
  EXPECT_EQ(boxes[0].answer, IDCANCEL);
  EXPECT_EQ(boxes[1].caption, QString::fromLatin1(kDefaultCaption));
  EXPECT_EQ(boxes[2].text, QStringLiteral("Готово"));
}
