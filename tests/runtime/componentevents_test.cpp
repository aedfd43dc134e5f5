/*
 * Fires numbered component events at a page view that records what is asked of it, then checks
 * what they changed. Each event goes through the fixture's fire() to dispatchComponentEvent, and
 * results come back by three routes: by-reference arguments, the session's records, and calls on
 * the view. Event handlers, recorded OPC requests and shared buffers are reached through free
 * functions, not through the session, so they outlast a test unless TearDown resets them.
 */
#include <gtest/gtest.h>

#include "runtime/componentevents.h"
#include "runtime/eventhandlers.h"
#include "runtime/opcrequests.h"
#include "runtime/sharedbuffers.h"
#include "support/nullpageview.h"
#include "views/viewsfixture.h"

using namespace runtime;
using automation::Variant;

namespace {

// A page view that notes what the handlers ask of it.
struct RecordingView : testsupport::NullPageView {
  using NullPageView::NullPageView;
  // Tests flip this between events, since some handlers act differently for the operator view and
  // the design view.
  bool operatorView = false;
  QPoint rightPress;
  std::vector<int> refreshed;
  int placed = 0, repaints = 0;
  bool isOperatorView() const override { return operatorView; }
  QPoint lastRightPress() const override { return rightPress; }
  void refreshRecord(int record) override { refreshed.push_back(record); }
  void placeControlWindow(platform::HWND, int, int, int, int) override { ++placed; }
  void scheduleRepaint() override { ++repaints; }
};

class ComponentEventsTest : public testsupport::RecordsTest {
 protected:
  // The requests, buffers and handlers do not belong to the session, so the base class's teardown
  // is not relied on for them. Without this reset the next test would start with leftover requests
  // or with a replaced handler.
  void TearDown() override {
    recordedOpcRequests().clear();
    releaseSharedBuffers();
    registerOpcHandlers();  // a test may have replaced them
    RecordsTest::TearDown();
  }
  // The arguments are taken by value, so one list can be fired twice unchanged. A handler's answer
  // is visible to the test just where an argument was wrapped in Variant::byRef.
  void fire(automation::DISPID dispid, std::vector<Variant> args, int record = 0) {
    dispatchComponentEvent(view, record, dispid, args);
  }
  RecordingView view{session};
};

}  // namespace

TEST_F(ComponentEventsTest, ASubsystemsHandlerReplacesTheStandInAndUnknownEventsDoNothing) {
  std::vector<Variant> request{Variant::r8(1), Variant::ui1(0), Variant::text(QStringLiteral("S")),
                               Variant::text(QStringLiteral("I")),
                               Variant::text(QStringLiteral("H"))};
  fire(130, request);
  EXPECT_EQ(recordedOpcRequests().size(), 1u);
  int taken = 0;
  // The lambda refers to a local of this test and stays registered after the body ends, so
  // TearDown has to put the standard handler back before event 130 is fired again.
  registerEventHandler(130, 130, [&](ComponentEvent& e) {
    EXPECT_EQ(&e.view, &view);
    EXPECT_EQ(e.args.size(), 5u);
    ++taken;
  });
  fire(130, request);
  EXPECT_EQ(taken, 1);
  EXPECT_EQ(recordedOpcRequests().size(), 1u);  // the stand-in no longer runs
  // There is nothing to compare here: the loop passes if each dispatch returns without a failure.
  for (automation::DISPID unknown : {0, 101, 150, 999}) fire(unknown, {Variant::i4(1)});
  fire(149, {});  // too few arguments: ignored
}

TEST_F(ComponentEventsTest, OnlyTheNewestOpcRequestsWaitForTheClient) {
  QStringList items;
  const int n = static_cast<int>(kMaxPendingOpcRequests) + 5;
  // One event carries all the items, joined by semicolons, and yields one request per item. With
  // five more than the limit, i0 to i4 are dropped and i5 becomes the oldest one kept.
  for (int i = 0; i < n; ++i) items << QStringLiteral("i%1").arg(i);
  fire(130, {Variant::r8(1), Variant::ui1(0), Variant::text(QStringLiteral("S")),
             Variant::text(items.join(u';')), Variant::text(QStringLiteral("H"))});
  ASSERT_EQ(recordedOpcRequests().size(), kMaxPendingOpcRequests);
  EXPECT_EQ(recordedOpcRequests().front().itemId, QStringLiteral("i5"));
  EXPECT_EQ(recordedOpcRequests().back().itemId, QStringLiteral("i%1").arg(n - 1));
  const std::vector<OpcRequest> handed = takeOpcRequests();
  EXPECT_EQ(handed.size(), kMaxPendingOpcRequests);
  EXPECT_TRUE(recordedOpcRequests().empty());
}

TEST_F(ComponentEventsTest, BuffersAreNamedByIndexAndFreedTogether) {
  // Starting at -1 makes an answer of 0 distinguishable from a variable that was not written.
  Variant index = Variant::i4(-1), address = Variant::i4(-1);
  auto ask = [&](automation::DISPID dispid, int count) {
    fire(dispid, {Variant::i4(0), Variant::i4(0), Variant::i4(count), Variant::byRef(index),
                  Variant::byRef(address)});
    return index.toInt();
  };
  // A count of 0 still uses up an index, so the next buffer is number 1.
  EXPECT_EQ(ask(140, 0), 0);
  EXPECT_EQ(ask(148, 4), 1);
  // The address comes back as 0; the buffer is reached through its index with sharedBuffer().
  EXPECT_EQ(address.toInt(), 0);
  ASSERT_NE(sharedBuffer(1), nullptr);
  EXPECT_EQ(sharedBuffer(2), nullptr);
  view.operatorView = true;  // only the design view hands out buffers
  // Another buffer would have had index 2 and raised the count to 3. Instead the index still reads
  // 1 from the call before, and the count stays at 2.
  EXPECT_EQ(ask(158, 4), 1);
  EXPECT_EQ(sharedBufferCount(), 2);
  releaseSharedBuffers();
  EXPECT_EQ(sharedBufferCount(), 0);
  EXPECT_EQ(sharedBuffer(0), nullptr);
}

TEST_F(ComponentEventsTest, HandlersReachTheViewThroughItsInterface) {
  view.rightPress = QPoint(7, 9);
  Variant x = Variant::i4(0), y = Variant::i4(0);
  fire(178, {Variant::byRef(x), Variant::byRef(y)});
  EXPECT_EQ(x.toInt(), 7);
  EXPECT_EQ(y.toInt(), 9);

  // 108 from the operator view moves the component, refreshes it and selects it alone.
  const int other = addComponent("QOV.TestBlock.1");
  const int r = addComponent("QOV.TestBlock.1");
  // Selecting the other component first shows that the event replaces the selection and clears the
  // old record's selected flag, not merely adds to it.
  common.selectOnly(other);
  view.operatorView = true;
  // The record index passed along is the default 0, which is not r: the component to move is found
  // by the window handle in the first argument.
  fire(108, {Variant::i4(static_cast<std::int32_t>(common.record(r).controlWindow())),
             Variant::i4(10), Variant::i4(20), Variant::i4(30), Variant::i4(40)});
  // The arguments are left, top, width and height, while the rectangle holds edges: 10 + 30 = 40
  // and 20 + 40 = 60.
  EXPECT_EQ(common.record(r).rect, (project::IntRect{10, 20, 40, 60}));
  EXPECT_EQ(view.placed, 1);
  EXPECT_EQ(view.refreshed, std::vector<int>{r});
  EXPECT_EQ(common.selection(), std::vector<int>{r});
  EXPECT_TRUE(common.record(r).selected);
  EXPECT_FALSE(common.record(other).selected);
  EXPECT_EQ(view.repaints, 1);
}

// The handlers work on the session of the view the event came from, whichever one is current.
TEST_F(ComponentEventsTest, HandlersWorkOnTheViewsSessionWhileAnotherIsCurrent) {
  const int r = addComponent("QOV.TestBlock.1");
  session.state().projectPath = QStringLiteral("own.sdx");
  session.linkDrag().active = true;
  session.linkDrag().firstType = 11;
  project::ScopedSession other;  // current from here on, and empty
  other.session().state().projectPath = QStringLiteral("other.sdx");

  view.operatorView = true;
  fire(108, {Variant::i4(static_cast<std::int32_t>(common.record(r).controlWindow())),
             Variant::i4(10), Variant::i4(20), Variant::i4(30), Variant::i4(40)});
  EXPECT_EQ(common.record(r).rect, (project::IntRect{10, 20, 40, 60}));
  EXPECT_EQ(common.selection(), std::vector<int>{r});
  EXPECT_EQ(other.session().common().recordCount(), 0);

  view.operatorView = false;
  Variant path = Variant::text({}), type = Variant::i4(0);
  fire(145, {Variant::byRef(path)});
  EXPECT_EQ(path.toText(), QStringLiteral("own.sdx"));
  fire(111, {Variant::byRef(type)});
  EXPECT_EQ(type.toInt(), 11);
}
