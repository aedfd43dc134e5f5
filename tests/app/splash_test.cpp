/*
 * Checks what happens around program start: the layout and font fitting of the splash texts, the
 * lock that limits a program to one instance, and the main window's answers to platform messages.
 * The splash checks need no window, as they call the layout functions directly with sizes and a
 * file name.
 */
#include <gtest/gtest.h>
#include <QApplication>
#include <QRegularExpression>
#include <QTemporaryFile>

#include "app/mainframe.h"
#include "app/singleinstance.h"
#include "app/splashwindow.h"
#include "platform/messagebox.h"
#include "platform/messages.h"
#include "platform/usermessages.h"
#include "support/testmodules.h"

TEST(Splash, TextsStandInTheirBands) {
  QTemporaryFile exe;
  ASSERT_TRUE(exe.open());
  exe.write("stendor");
  // The file is read by name while still open here, so the buffered bytes must reach the disk
  // first.
  exe.flush();
  const auto texts = app::splashTexts(600, 290, exe.fileName());
  EXPECT_EQ(texts[0].text, QStringLiteral("Программное обеспечение Stendor ®"));
  // For a width of 600 the band starts near 226.4 and is about 373.6 wide, so it ends at the right
  // edge.
  EXPECT_NEAR(texts[0].band.left(), 600 / 2.65, 1e-6);
  EXPECT_NEAR(texts[0].band.width(), 600 - 600 / 2.65, 1e-6);
  EXPECT_NEAR(texts[0].band.top(), 290 / 1.8, 1e-6);
  // The second band lies 290 / 7.5, about 38.7, below the first: near 199.8 after 161.1.
  EXPECT_NEAR(texts[1].band.top(), 290 / 1.8 + 290 / 7.5, 1e-6);
  EXPECT_NEAR(texts[3].band.top(), 290 - 290 / 5.9, 1e-6);
  EXPECT_TRUE(texts[1].text.startsWith(QStringLiteral("md5 ")));
  // Four characters for "md5 " and 32 hexadecimal digits of the sum.
  EXPECT_EQ(texts[1].text.size(), 4 + 32);
  EXPECT_EQ(texts[1].text, texts[1].text.toLower());
  EXPECT_TRUE(QRegularExpression(QStringLiteral("^Версия \\d\\d\\.\\d\\d\\.\\d{4}$"))
                  .match(texts[2].text)
                  .hasMatch())
      << texts[2].text.toStdString();
  // Opaque light grey: full alpha and 200 in each colour channel.
  EXPECT_EQ(texts[3].argb, 0xFFC8C8C8u);
}

TEST(Splash, FontsShrinkUntilTheTextFits) {
  const QString text = QStringLiteral("Программное обеспечение Stendor ®");
  const int roomy = app::fitFontSize(text, 14, 1000);
  EXPECT_EQ(roomy, 14);
  const int tight = app::fitFontSize(text, 14, 120);
  EXPECT_LT(tight, 14);
  EXPECT_GE(tight, 1);
  // No size fits a width of 1, so the search has to stop at 1 rather than reach zero.
  EXPECT_EQ(app::fitFontSize(text, 14, 1), 1);
  // Each line of a notice must fit.
  EXPECT_LE(app::fitFontSize(QStringLiteral("a\nvery long second line of the notice"), 9, 80),
            app::fitFontSize(QStringLiteral("a"), 9, 80));
}

TEST(SingleInstance, AStandaloneProgramRunsOnce) {
  EXPECT_FALSE(app::SingleInstance::isLimited(QStringLiteral("stendor")));
  EXPECT_TRUE(app::SingleInstance::isLimited(QStringLiteral("plant")));
  // The process number keeps test programs running side by side from taking each other's lock.
  const QString name = QStringLiteral("test-%1").arg(QCoreApplication::applicationPid());
  app::SingleInstance first, second;
  EXPECT_TRUE(first.acquire(name));
  // The first object still holds the name, and even the same process cannot take it twice.
  EXPECT_FALSE(second.acquire(name));
}

TEST(MainFrameMessages, ValuesAreKeptAndAutomationCanClose) {
  // The modules are registered before the frame is created.
  ASSERT_TRUE(testsupport::registerTestModules());
  app::CMainFrame frame;
  ASSERT_TRUE(frame.create());
  EXPECT_EQ(platform::sendMessage(frame.handle(), platform::kMsgStoreValue, 77, 0), 1);
  EXPECT_EQ(frame.storedValue(), 77);
  EXPECT_EQ(platform::sendMessage(frame.handle(), platform::kMsgFrameIdle, 0, 0), 0);
  // Emptied so that the single box counted below can only come from the close message.
  platform::clearRecordedMessageBoxes();
  // The results are checked straight after the call with no event loop run between, so the frame
  // must handle the message before sendMessage returns.
  platform::sendMessage(frame.handle(), platform::kMsgCloseByAutomation, 0, 0);
  ASSERT_EQ(platform::recordedMessageBoxes().size(), 1u);
  EXPECT_EQ(platform::recordedMessageBoxes()[0].text, QStringLiteral("close by automation"));
  EXPECT_TRUE(frame.closeRequested());
}
