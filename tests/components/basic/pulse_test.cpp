/*
 * Drives a pulse component through a bus host and records what a linked indicator receives. The
 * fixture links the two and switches the indicator to watch mode, so the pulse's output can be
 * read back as host events. The test then checks the period property, silence before the run, the
 * alternating values during it and silence after it.
 */
#include <gtest/gtest.h>

#include <QTest>

#include "component_base/bushost.h"
#include "platform/messages.h"
#include "platform/usermessages.h"
#include "support/testmodules.h"

using namespace automation;
using testsupport::BusHost;

namespace {

class PulseTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(testsupport::registerTestModules());
    face = host.create("QOV.Pulse.1", true);
    pulse = host.create("QOV.Pulse.1");
    indicator = host.create("QOV.Indicator.1");
    ASSERT_GE(pulse, 0);
    host.link(pulse, 1, indicator, 1);
    // In watch mode the indicator reports every integer it receives (event 162).
    platform::sendMessage(host.window(indicator), platform::kMsgWatch, 0, 1);
  }
  std::vector<int> received() const {
    std::vector<int> values;
    // The received integer is the third argument of the event.
    for (const auto& e : host.eventsOf(162)) values.push_back(e.args[2].toInt());
    return values;
  }

  BusHost host;
  int face = -1, pulse = -1, indicator = -1;
};

}  // namespace

TEST_F(PulseTest, PulsesOneThenZeroEachPeriodOnlyWhileRunning) {
  Variant period;
  getProperty(host.dispatch(pulse), 1, VT_I4, period);
  EXPECT_EQ(period.toInt(), 1000);
  putProperty(host.dispatch(pulse), 1, Variant::i4(0));  // would pulse on every loop turn
  getProperty(host.dispatch(pulse), 1, VT_I4, period);
  EXPECT_EQ(period.toInt(), 10);
  // Far below the default of 1000, so four values arrive well inside the timeout.
  putProperty(host.dispatch(pulse), 1, Variant::i4(30));

  QTest::qWait(100);
  EXPECT_TRUE(received().empty());  // not running
  host.setRunning(true);
  QTRY_VERIFY_WITH_TIMEOUT(received().size() >= 4, 5000);
  host.setRunning(false);
  // Copied after the stop, so the size comparison below catches any pulse that still follows.
  const std::vector<int> values = received();
  for (std::size_t i = 0; i < values.size(); ++i) EXPECT_EQ(values[i], i % 2 == 0 ? 1 : 0) << i;
  QTest::qWait(100);
  EXPECT_EQ(received().size(), values.size());  // stopped
}
