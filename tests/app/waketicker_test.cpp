#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <algorithm>
#include <vector>

#include "app/waketicker.h"

namespace {

// A ticker over a QTimer, as the frame's refreshes use it, noting when it ticked.
struct RecordingTicker {
  RecordingTicker(int periodMs, const QElapsedTimer& clock)
      : ticker([this, periodMs] { timer.start(periodMs); }, [this] { timer.stop(); }) {
    QObject::connect(&timer, &QTimer::timeout, [this, &clock] {
      ticks.push_back(clock.elapsed());
      ticker.ticked();
    });
  }
  long ticksBetween(qint64 from, qint64 to) const {
    return std::count_if(ticks.begin(), ticks.end(), [&](qint64 t) { return t >= from && t < to; });
  }
  QTimer timer;
  app::WakeTicker ticker;
  std::vector<qint64> ticks;
};

// Runs the real event loop (it blocks between events, as the program's does). The timer that
// ends it is an event too, so what happens after it is not looked at.
void runLoopFor(int ms) {
  QEventLoop loop;
  QTimer::singleShot(ms, &loop, &QEventLoop::quit);
  loop.exec();
}

}  // namespace

TEST(WakeTickerTest, StopsWhenOnlyTickersWakeTheLoopAndStartsAgainForOtherWork) {
  QElapsedTimer clock;
  clock.start();
  RecordingTicker title(20, clock);
  RecordingTicker commands(50, clock);
  title.ticker.setWanted(true);
  commands.ticker.setWanted(true);
  // One other event at 600 ms, then nothing.
  QTimer::singleShot(600, [] {});
  runLoopFor(1500);

  EXPECT_GE(title.ticksBetween(0, 200), 2);
  // Two tickers do not keep each other awake: both stop within a few of their periods.
  EXPECT_EQ(title.ticksBetween(400, 595), 0);
  EXPECT_EQ(commands.ticksBetween(400, 595), 0);
  // The other event starts them again, and they tick until it is quiet once more.
  EXPECT_GE(title.ticksBetween(600, 750), 2);
  EXPECT_GE(commands.ticksBetween(600, 750), 1);
  EXPECT_EQ(title.ticksBetween(1000, 1490), 0);
  EXPECT_EQ(commands.ticksBetween(1000, 1490), 0);
}

TEST(WakeTickerTest, KeepsTickingWhileOtherWorkWakesTheLoopAndNeverWhenNotWanted) {
  QElapsedTimer clock;
  clock.start();
  RecordingTicker title(20, clock);
  title.ticker.setWanted(true);
  // Another timer keeps the program busy, as a running project's would.
  QTimer busy;
  QObject::connect(&busy, &QTimer::timeout, [] {});
  busy.start(7);
  runLoopFor(400);
  EXPECT_GE(title.ticksBetween(200, 400), 5);

  title.ticker.setWanted(false);
  const qint64 start = clock.elapsed();
  runLoopFor(200);
  EXPECT_EQ(title.ticksBetween(start + 1, start + 200), 0);
}
