#include <gtest/gtest.h>

#include <QEventLoop>
#include <QRegularExpression>
#include <QTimer>
#include <chrono>
#include <string>
#include <thread>

#include "app/stallwatchdog.h"

namespace {

// The stalls of at least `atLeastMs` the watchdog reported in `err`.
int stallsOver(const std::string& err, int atLeastMs) {
  static const QRegularExpression stalled(QStringLiteral("UI thread stalled ([0-9]+) ms"));
  int n = 0;
  for (const QRegularExpressionMatch& m : stalled.globalMatch(QString::fromStdString(err)))
    if (m.captured(1).toInt() >= atLeastMs) ++n;
  return n;
}

// Runs the event loop for `ms`, so the watchdog ticks.
void spin(int ms) {
  QEventLoop loop;
  QTimer::singleShot(ms, &loop, &QEventLoop::quit);
  loop.exec();
}

}  // namespace

// What the thread does before the first tick is the start-up, said once on its own; a block once
// it ticks is a stall. Blocks of 600 ms against a 300 ms threshold: a loaded machine's own gaps
// stay apart from them.
TEST(StallWatchdogTest, TheStartUpIsSaidApartAndALaterBlockIsAStall) {
  qputenv("STENDOR_STALL_REPORT_MS", "300");
  testing::internal::CaptureStderr();
  {
    const app::StallWatchdog watchdog;
    std::this_thread::sleep_for(std::chrono::milliseconds(600));  // the start-up
    spin(100);
    std::this_thread::sleep_for(std::chrono::milliseconds(600));  // a stall
    spin(100);
  }
  const std::string err = testing::internal::GetCapturedStderr();
  qunsetenv("STENDOR_STALL_REPORT_MS");
  const QRegularExpressionMatch startUp =
      QRegularExpression(QStringLiteral("ticking after a start-up of ([0-9]+) ms"))
          .match(QString::fromStdString(err));
  ASSERT_TRUE(startUp.hasMatch()) << err;
  EXPECT_GE(startUp.captured(1).toInt(), 600);
  EXPECT_EQ(stallsOver(err, 550), 1) << err;
  EXPECT_NE(err.find("longest UI thread stall"), std::string::npos) << err;
}

// Unset, the watchdog says nothing at all.
TEST(StallWatchdogTest, UnsetItIsSilent) {
  qunsetenv("STENDOR_STALL_REPORT_MS");
  testing::internal::CaptureStderr();
  {
    const app::StallWatchdog watchdog;
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    spin(50);
  }
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}
