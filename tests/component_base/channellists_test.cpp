// The channel and device lists of the component base: what a comparison finds, which hooks and
// messages follow, and one comparison a second after the last push.

#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTest>

#include "automation/dispatchcall.h"
#include "automation/standarddispids.h"
#include "automation/widgets/controlbase.h"
#include "component_base/qovbasicole.h"
#include "platform/messages.h"
#include "platform/widgets/window.h"

using namespace automation;
using component_base::chanInfoS;
using component_base::deviceInfoS;

namespace {

// A component that counts its hooks and the device messages it posts itself.
class ChannelProbe : public component_base::CQovBasicOle {
 public:
  ChannelProbe(const platform::Guid& clsid, const ControlCreateParams& params)
      : CQovBasicOle(clsid, params, moduleState()) {}
  int onCreate() override { return CreateComponent(QString()); }
  static component_base::ComponentModuleState& moduleState() {
    static component_base::ComponentModuleState state;
    return state;
  }
  platform::LRESULT windowProc(platform::UINT message, platform::WPARAM w,
                               platform::LPARAM l) override {
    if (message == component_base::kMsgDevicesAdded) ++devicesAdded;
    if (message == component_base::kMsgDevicesRemoved) ++devicesRemoved;
    return CQovBasicOle::windowProc(message, w, l);
  }
  QString channelName(double id) { return ChannelNameById(id); }
  std::vector<std::int32_t> ids(const std::vector<chanInfoS>& list) const {
    std::vector<std::int32_t> v;
    for (const chanInfoS& c : list) v.push_back(c.identifier);
    return v;
  }
  std::vector<std::int32_t> previous() { return ids(channelLists().previousChannels); }
  std::vector<std::int32_t> removed() { return ids(channelLists().removedChannels); }
  std::vector<std::int32_t> added() { return ids(channelLists().addedChannels); }
  const std::vector<deviceInfoS>& removedDevices() { return channelLists().removedDevices; }
  const std::vector<deviceInfoS>& addedDevices() { return channelLists().addedDevices; }

  int removedHooks = 0, addedHooks = 0, devicesAdded = 0, devicesRemoved = 0;

 protected:
  void OnChannelsRemoved() override { ++removedHooks; }
  void OnChannelsAdded() override { ++addedHooks; }
};

class ChannelListsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ControlCreateParams p;
    p.parent = view.handle();
    IControl* control = nullptr;
    ASSERT_EQ(factory.createControl(p, &control), S_OK);
    probe = static_cast<ChannelProbe*>(control);
  }
  void TearDown() override { probe->destroyControl(); }

  // One host refresh through the dispatch interface, as the host pushes it; ids of channels and
  // device numbers.
  void push(std::initializer_list<std::int32_t> channels,
            std::initializer_list<std::int32_t> devices = {}) {
    IDispatch* d = probe->dispatch();
    ASSERT_EQ(invokeMethod(d, dispid::removeAllChannels, {}), S_OK);
    for (std::int32_t id : channels)
      ASSERT_EQ(invokeMethod(
                    d, dispid::fillChannels,
                    {Variant::i4(id), Variant::text(QStringLiteral("К%1").arg(id)),
                     Variant::text(QString()), Variant::r4(1), Variant::r4(0.1f), Variant::i4(0)}),
                S_OK);
    for (std::int32_t n : devices)
      ASSERT_EQ(
          invokeMethod(d, dispid::fillDevices, {Variant::i4(7), Variant::i4(8), Variant::i4(n)}),
          S_OK);
    ASSERT_EQ(invokeMethod(d, dispid::applyChannels, {}), S_OK);
  }
  // The tick of timer 100, delivered as the timer delivers it, and the messages it posted.
  void tick() {
    platform::sendMessage(probe->handle(), platform::WM_TIMER, component_base::kChannelTimer, 0);
    QCoreApplication::processEvents();
  }
  void resetCounts() {
    probe->removedHooks = probe->addedHooks = probe->devicesAdded = probe->devicesRemoved = 0;
  }

  platform::Window view;
  ControlFactory<ChannelProbe> factory{platform::Guid::create()};
  ChannelProbe* probe = nullptr;
};

using Ids = std::vector<std::int32_t>;

}  // namespace

TEST_F(ChannelListsTest, ComparisonsFindRemovedAndAddedChannelsAndDevices) {
  push({1, 2, 3}, {1, 2});
  tick();
  EXPECT_EQ(probe->added(), (Ids{1, 2, 3}));
  EXPECT_EQ(probe->addedHooks, 1);
  EXPECT_EQ(probe->devicesAdded, 1);
  ASSERT_EQ(probe->addedDevices().size(), 2u);

  // Three to two: the missing one is removed, the hook runs once, the device went too.
  resetCounts();
  push({1, 3}, {2});
  tick();
  EXPECT_EQ(probe->removed(), (Ids{2}));
  EXPECT_TRUE(probe->added().empty());
  EXPECT_EQ(probe->removedHooks, 1);
  EXPECT_EQ(probe->addedHooks, 0);
  EXPECT_EQ(probe->previous(), (Ids{1, 3}));
  EXPECT_EQ(probe->devicesRemoved, 1);
  EXPECT_EQ(probe->devicesAdded, 0);
  ASSERT_EQ(probe->removedDevices().size(), 1u);
  EXPECT_EQ(probe->removedDevices()[0].deviceNumber, 1);

  // The same count with another identifier counts as no change: the lists stay as they were,
  // the added hook runs and the devices say "added" (unchanged).
  resetCounts();
  push({1, 9}, {2});
  tick();
  EXPECT_EQ(probe->previous(), (Ids{1, 3}));
  EXPECT_EQ(probe->removed(), (Ids{2}));
  EXPECT_EQ(probe->removedHooks, 0);
  EXPECT_EQ(probe->addedHooks, 1);
  EXPECT_EQ(probe->devicesAdded, 1);
  EXPECT_EQ(probe->devicesRemoved, 0);

  // The names come from the new list.
  EXPECT_EQ(probe->channelName(9), QStringLiteral("К9"));
  EXPECT_EQ(probe->channelName(3), QStringLiteral("-.-"));
}

TEST_F(ChannelListsTest, EachPushRestartsTheTimerAndOneComparisonFollowsTheLast) {
  push({1});
  EXPECT_TRUE(platform::isTimerActive(probe->handle(), component_base::kChannelTimer));
  EXPECT_GT(platform::timerRemaining(probe->handle(), component_base::kChannelTimer), 900);
  // Let the timer run down a little, then push again: it starts from a full second.
  QElapsedTimer waited;
  waited.start();
  while (platform::timerRemaining(probe->handle(), component_base::kChannelTimer) > 800 &&
         waited.elapsed() < 5000)
    QTest::qWait(10);
  const int before = platform::timerRemaining(probe->handle(), component_base::kChannelTimer);
  push({1, 2});
  EXPECT_GT(platform::timerRemaining(probe->handle(), component_base::kChannelTimer), before);
  EXPECT_EQ(probe->addedHooks, 0);  // nothing compared yet
  // The real tick: one comparison, of the last push, and the timer stops.
  EXPECT_TRUE(QTest::qWaitFor([&] { return probe->addedHooks > 0; }, 10000));
  QTest::qWait(50);
  EXPECT_EQ(probe->addedHooks, 1);
  EXPECT_EQ(probe->added(), (Ids{1, 2}));
  EXPECT_FALSE(platform::isTimerActive(probe->handle(), component_base::kChannelTimer));
}
