/*
 * Exercises handles, posted and sent messages, posted tasks and timers against Qt's event loop.
 * The test thread acts as the UI thread: what is posted to a target waits until that thread runs
 * processEvents, directly or through pumpUntil, and then reaches the target's windowProc. Recorder
 * targets store what they receive, and the tests compare that with what was posted. A send made on
 * the test thread needs no pumping, while one from a worker does.
 */
#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <memory>
#include <set>
#include <thread>
#include <vector>

#include "platform/commandids.h"
#include "platform/messages.h"
#include "platform/messagetarget.h"
#include "platform/usermessages.h"

using namespace platform;

namespace {

// Returns w + 1 so that a sender can prove its result came from this handler: sending 41 must give
// 42.
struct Recorder : MessageTarget {
  struct Msg {
    UINT message;
    WPARAM w;
    LPARAM l;
  };
  std::vector<Msg> received;
  LRESULT windowProc(UINT m, WPARAM w, LPARAM l) override {
    received.push_back({m, w, l});
    return static_cast<LRESULT>(w + 1);
  }
};

// Gives up silently after ms milliseconds, so callers must check the result themselves afterwards.
// The time limit keeps a lost message from hanging the run.
void pumpUntil(const std::function<bool()>& done, int ms = 2000) {
  QElapsedTimer t;
  t.start();
  while (!done() && t.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

}  // namespace

TEST(Handles, AreNonZeroUniqueAndNeverReused) {
  std::set<HWND> seen;
  for (int i = 0; i < 100; ++i) {
    auto t = std::make_unique<Recorder>();
    EXPECT_NE(t->handle(), 0u);
    EXPECT_TRUE(isWindow(t->handle()));
    // The set keeps handles of targets already destroyed, so a reused value fails here as well as
    // a duplicate.
    EXPECT_TRUE(seen.insert(t->handle()).second);
    // Copied because t is null after the reset, while the checks below still need the old value.
    const HWND h = t->handle();
    t.reset();
    EXPECT_FALSE(isWindow(h));
    EXPECT_EQ(targetFromHandle(h), nullptr);
  }
  EXPECT_FALSE(isWindow(0));
}

TEST(Messages, PostedFromOtherThreadsArriveInOrderOnTheUiThread) {
  Recorder r;
  const HWND h = r.handle();
  std::thread worker([h] {
    for (WPARAM i = 0; i < 50; ++i) postMessage(h, WM_USER + 4, i, -static_cast<LPARAM>(i));
  });
  // Joining first means all 50 posts are made before the UI thread pumps. The negated index in l
  // also shows that negative values survive the trip.
  worker.join();
  EXPECT_TRUE(r.received.empty());  // nothing before the loop runs
  pumpUntil([&] { return r.received.size() == 50; });
  // Stops the test here on a short count, as the loop below indexes 50 entries.
  ASSERT_EQ(r.received.size(), 50u);
  for (WPARAM i = 0; i < 50; ++i) {
    EXPECT_EQ(r.received[i].message, WM_USER + 4);
    EXPECT_EQ(r.received[i].w, i);
    EXPECT_EQ(r.received[i].l, -static_cast<LPARAM>(i));
  }
}

TEST(Messages, AMessageForADestroyedTargetIsDropped) {
  auto r = std::make_unique<Recorder>();
  const HWND h = r->handle();
  EXPECT_TRUE(postMessage(h, WM_USER, 1, 2));
  r.reset();
  QCoreApplication::processEvents();            // must not touch the gone target
  EXPECT_FALSE(postMessage(h, WM_USER, 1, 2));  // nothing is queued for a handle that is gone
  EXPECT_FALSE(postMessage(0, WM_USER, 0, 0));
}

TEST(Messages, TasksAndMessagesKeepOneOrderAndANestedLoopDeliversEachOnce) {
  // A handler that opens a nested event loop (as a message box does) while the rest of its
  // batch waits: every message still arrives once, in the order posted.
  std::vector<int> order;
  struct Nesting : Recorder {
    std::vector<int>* order = nullptr;
    LRESULT windowProc(UINT m, WPARAM w, LPARAM l) override {
      // Recorded before the nested loop starts, so 2 stands ahead of whatever that loop delivers.
      order->push_back(static_cast<int>(w));
      if (w == 2) QCoreApplication::processEvents();
      return Recorder::windowProc(m, w, l);
    }
  } r;
  r.order = &order;
  // Even numbers travel as messages and odd ones as tasks, so a separate queue for either kind
  // would break the sequence.
  for (int i = 0; i < 6; ++i) {
    if (i % 2 == 0)
      postMessage(r.handle(), WM_USER, static_cast<WPARAM>(i), 0);
    else
      postTask([&order, i] { order.push_back(i); });
  }
  QCoreApplication::processEvents();
  // A second pass would expose an entry delivered twice.
  QCoreApplication::processEvents();
  EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 4, 5}));
}

TEST(Messages, AnIdenticalRefreshWaitingInTheQueueTakesNoSecondCopy) {
  // Each case posts its message three times; what arrives is counted.
  const struct {
    const char* what;
    UINT message;
    WPARAM w;
    // Copies expected from the three identical posts to one window, not counting the extra post
    // with w + 1.
    size_t delivered;
  } cases[] = {
      {"caption re-read", kMsgCaptionChanged, 77, 1},
      {"grid apply", kMsgPropertiesCommand, 0, 1},
      {"page retitle", kMsgRetitlePage, 0, 1},
      {"project pane rebuild", kMsgRebuildProjectPane, 0, 1},
      {"alignment command, acts each time", kMsgPropertiesCommand, platform::kCmdAlignLeft, 3},
      {"fill colour, carries data", kMsgFillColour, 255, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Recorder r, other;
    for (int i = 0; i < 3; ++i) {
      postMessage(r.handle(), c.message, c.w, 0);
      postMessage(other.handle(), c.message, c.w, 0);  // another window's copy is its own
    }
    postMessage(r.handle(), c.message, c.w + 1, 0);  // other arguments: another message
    QCoreApplication::processEvents();
    ASSERT_EQ(r.received.size(), c.delivered + 1);
    EXPECT_EQ(other.received.size(), c.delivered);
    EXPECT_EQ(r.received.back().w, c.w + 1);  // the first copy keeps its place in the order
  }
}

TEST(Messages, ARefreshPostedWhileItsHandlerRunsOrAfterItsQueueWasDroppedArrives) {
  struct Reposter : Recorder {
    // The base class records only after the post, so received is empty just on the first call.
    // That gives one repost and two deliveries, not an endless chain.
    LRESULT windowProc(UINT m, WPARAM w, LPARAM l) override {
      // The handler's own post means the state changed after it was read: it must come again.
      if (received.empty()) postMessage(handle(), m, w, l);
      return Recorder::windowProc(m, w, l);
    }
  } r;
  postMessage(r.handle(), kMsgCaptionChanged, 1, 0);
  QCoreApplication::processEvents();
  QCoreApplication::processEvents();
  EXPECT_EQ(r.received.size(), 2u);

  Recorder dropped;
  postMessage(dropped.handle(), kMsgCaptionChanged, 1, 0);
  QCoreApplication::removePostedEvents(nullptr);  // the queue discarded undelivered
  // Must not be taken for a duplicate of the discarded post, or the window would never refresh.
  postMessage(dropped.handle(), kMsgCaptionChanged, 1, 0);
  QCoreApplication::processEvents();
  EXPECT_EQ(dropped.received.size(), 1u);
}

TEST(Messages, SendDeliversAtOnceAndWaitsWhenCalledFromAWorker) {
  Recorder r;
  EXPECT_EQ(sendMessage(r.handle(), WM_USER + 1, 41, 0), 42);
  EXPECT_EQ(r.received.size(), 1u);
  LRESULT fromWorker = 0;
  std::thread worker([&] { fromWorker = sendMessage(r.handle(), WM_USER + 2, 9, 0); });
  // Pumping has to come before the join: the worker waits for this thread to handle its message,
  // so joining first would block both.
  pumpUntil([&] { return r.received.size() == 2; });
  worker.join();
  EXPECT_EQ(fromWorker, 10);
  // A Recorder would answer 1 for w = 0, so 0 shows that no handler ran.
  EXPECT_EQ(sendMessage(0x7FFFFFF0, WM_USER, 0, 0), 0);
}

TEST(Timers, RepeatSingleShotAndStopWithTheirTarget) {
  Recorder r;
  ASSERT_TRUE(setTimer(r.handle(), 7, 5));
  ASSERT_TRUE(setTimer(r.handle(), 8, 5, TimerMode::SingleShot));
  // Three ticks of timer 7 give timer 8, set with the same interval, time to fire again if it
  // wrongly repeated.
  pumpUntil([&] {
    int sevens = 0;
    for (auto& m : r.received) sevens += m.message == WM_TIMER && m.w == 7;
    return sevens >= 3;
  });
  int sevens = 0, eights = 0;
  for (auto& m : r.received) {
    EXPECT_EQ(m.message, WM_TIMER);
    sevens += m.w == 7;
    eights += m.w == 8;
  }
  EXPECT_GE(sevens, 3);
  EXPECT_EQ(eights, 1);
  EXPECT_TRUE(killTimer(r.handle(), 7));
  EXPECT_FALSE(isTimerActive(r.handle(), 7));
  EXPECT_FALSE(setTimer(0, 1, 5));

  auto gone = std::make_unique<Recorder>();
  ASSERT_TRUE(setTimer(gone->handle(), 1, 1));
  const HWND h = gone->handle();
  // No killTimer call here: destroying the target alone must end its timer.
  gone.reset();
  EXPECT_FALSE(isTimerActive(h, 1));
}
