// The OPC input component: values from the OPC client leave contact 1 as numbers or text, a value
// arriving at contact 2 becomes an OPC request (event 130), and its face shows value and quality.

#include <gtest/gtest.h>
#include <QLabel>

#include "automation/classregistry.h"
#include "automation/standarddispids.h"
#include "component_base/bushost.h"
#include "platform/widgets/windowops.h"
#include "support/testmodules.h"

using namespace automation;
using testsupport::BusHost;

namespace {

// SetUp leaves one configured component in opc, and a test that needs a face or a partner creates
// its own in the same host. A failed ASSERT in SetUp keeps the test body from running, so no test
// works with the index -1.
class OpcInputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(testsupport::registerTestModules());
    ASSERT_TRUE(succeeded(classes::registerModule(QStringLiteral(STENDOR_OPCINPUT_MODULE))));
    opc = host.create("QOV.OPCInput.1");
    ASSERT_GE(opc, 0);
    putProperty(host.dispatch(opc), 9, Variant::text("ns=1;s=A;ns=1;s=B"));
    putProperty(host.dispatch(opc), 10, Variant::text("urn:server"));
    putProperty(host.dispatch(opc), 12, Variant::text("hostA;hostB"));
  }
  // Stands in for the OPC client by invoking method 15 with the value and its quality as a 16-bit
  // integer.
  void takeValue(int component, const Variant& value, std::int16_t quality) {
    invokeMethod(host.dispatch(component), 15, {value, Variant::i2(quality)});
  }
  BusHost host;
  int opc = -1;
};

}  // namespace

TEST_F(OpcInputTest, ValuesLeaveContactOneAsNumbersOrText) {
  const int indicator = host.create("QOV.Indicator.1");
  host.link(opc, 1, indicator, 1);
  host.setRunning(true);
  struct Case {
    Variant value;
    const char* shown;
  };
  // Numbers reach the indicator with two decimals, so 7 shows as "7.00" and true counts as 1,
  // while text passes unchanged.
  const Case cases[] = {
      {Variant::r8(21.25), "21.25"},
      {Variant::i4(7), "7.00"},
      {Variant::boolean(true), "1.00"},
      {Variant::text("Pump A"), "Pump A"},
  };
  for (const Case& c : cases) {
    takeValue(opc, c.value, 192);
    EXPECT_EQ(getTextProperty(host.dispatch(indicator), 2), QString::fromUtf8(c.shown));
  }
  // Property 2 holds the quality of the last value taken.
  Variant v;
  getProperty(host.dispatch(opc), 2, VT_I4, v);
  EXPECT_EQ(v.toInt(), 192);
}

TEST_F(OpcInputTest, AValueAtContactTwoBecomesAnOpcRequest) {
  const int selector = host.create("QOV.Selector.1");
  host.link(selector, 1, opc, 2);
  putProperty(host.dispatch(selector), 1, Variant::r4(3.0f));  // not running: nothing asked
  EXPECT_TRUE(host.eventsOf(130).empty());
  host.setRunning(true);
  putProperty(host.dispatch(selector), 1, Variant::r4(42.5f));
  // Exactly one event also shows that starting the host did not send the earlier 3.0 late.
  const auto events = host.eventsOf(130);
  ASSERT_EQ(events.size(), 1u);
  const auto& a = events[0].args;
  ASSERT_EQ(a.size(), 5u);
  // The arguments are the value, its quality, then properties 10, 9 and 12 as SetUp stored them.
  EXPECT_FLOAT_EQ(static_cast<float>(a[0].toDouble()), 42.5f);
  EXPECT_EQ(a[1].toInt(), 192);
  EXPECT_EQ(a[2].toText(), "urn:server");
  EXPECT_EQ(a[3].toText(), "ns=1;s=A;ns=1;s=B");
  EXPECT_EQ(a[4].toText(), "hostA;hostB");
}

TEST_F(OpcInputTest, TheOperatorFaceShowsValueAndQuality) {
  const int face = host.create("QOV.OPCInput.1", true);
  QWidget* component = platform::widgetFromHandle(host.window(face));
  auto* label = component->findChild<QLabel*>();
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->text(), "---");
  component->window()->show();
  takeValue(face, Variant::r8(19.976683951), 64);
  EXPECT_TRUE(label->text().startsWith("19.9767\nUncertain")) << label->text().toStdString();
  takeValue(face, Variant::r8(20), 0);
  EXPECT_TRUE(label->text().startsWith("20\nBad")) << label->text().toStdString();
}

// A hidden face is not painted, so it is not written either: once shown it has the last of the
// values that came meanwhile. What leaves the contact and what the properties answer does not
// wait for the face.
TEST_F(OpcInputTest, AHiddenFaceShowsTheLastValueWhenItIsShown) {
  const int face = host.create("QOV.OPCInput.1", true);
  const int indicator = host.create("QOV.Indicator.1");
  host.link(face, 1, indicator, 1);
  host.setRunning(true);
  QWidget* component = platform::widgetFromHandle(host.window(face));
  auto* label = component->findChild<QLabel*>();
  ASSERT_NE(label, nullptr);
  ASSERT_FALSE(label->isVisible());
  for (int k = 1; k <= 500; ++k) {
    takeValue(face, Variant::r8(k * 0.5), 192);
    EXPECT_EQ(getTextProperty(host.dispatch(indicator), 2), QString::number(k * 0.5, 'f', 2));
  }
  Variant v;
  getProperty(host.dispatch(face), 1, VT_VARIANT, v);
  EXPECT_EQ(v.toDouble(), 250);
  EXPECT_EQ(label->text(), "---");
  component->window()->show();
  EXPECT_TRUE(label->text().startsWith("250\nGood")) << label->text().toStdString();
  // Shown, it follows every value at once; hidden again, it waits again.
  takeValue(face, Variant::text("Pump A"), 192);
  EXPECT_TRUE(label->text().startsWith("Pump A\nGood")) << label->text().toStdString();
  component->window()->hide();
  takeValue(face, Variant::r8(7), 64);
  EXPECT_TRUE(label->text().startsWith("Pump A")) << label->text().toStdString();
  component->window()->show();
  EXPECT_TRUE(label->text().startsWith("7\nUncertain")) << label->text().toStdString();
}
