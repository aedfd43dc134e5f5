// The program's sink with real OPC inputs in the component table: a value reaches the component
// through its direct interface, its item and server lists are looked at with every value, and a
// component gone mid-run gets nothing while the others still do.

#include <gtest/gtest.h>

#include "automation/classregistry.h"
#include "automation/controlsite.h"
#include "automation/dispatchcall.h"
#include "automation/opcvaluetarget.h"
#include "opc/delivery.h"
#include "platform/widgets/window.h"
#include "project/common.h"
#include "project/session.h"
#include "support/testmodules.h"

namespace opc {
namespace {

using automation::Variant;

const platform::Guid kOpcInput = *platform::Guid::parse(u"{5A1C0101-7D3E-4B8A-9C21-0F5E3A6B7D01}");

class WindowSinkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(testsupport::registerTestModules());
    ASSERT_TRUE(automation::succeeded(
        automation::classes::registerModule(QStringLiteral(STENDOR_OPCINPUT_MODULE))));
    sink.forgetComponents();
  }
  void TearDown() override {
    sink.forgetComponents();
    common.clear();
  }
  // A record with a live OPC input naming one source, as a page view would make it.
  platform::HWND addOpcInput() {
    const int index = common.appendRecord(platform::Guid::create(), "QOV.OPCInput.1");
    project::ComponentRecord& r = common.record(index);
    r.control = std::make_unique<automation::ControlSite>();
    automation::ControlCreateParams p;
    p.parent = parent.handle();
    EXPECT_TRUE(automation::succeeded(r.control->create(kOpcInput, p)));
    common.setUniqueId(index, r.controlWindow());
    automation::putProperty(r.dispatch(), 9, Variant::text("ns=1;s=Device1.Temperature"));
    automation::putProperty(r.dispatch(), 10, Variant::text("urn:stendor:testpeer"));
    automation::putProperty(r.dispatch(), 12, Variant::text("127.0.0.1:4840"));
    return r.controlWindow();
  }
  automation::IDispatch* dispatchOf(platform::HWND window) {
    return common.record(common.findRecordByWindow(window)).dispatch();
  }
  double valueOf(platform::HWND window) {
    Variant v;
    automation::getProperty(dispatchOf(window), 1, automation::VT_VARIANT, v);
    return v.toDouble();
  }
  int qualityOf(platform::HWND window) {
    Variant v;
    automation::getProperty(dispatchOf(window), 2, automation::VT_I4, v);
    return v.toInt();
  }

  project::ScopedSession session;
  project::CCommon& common = session.session().common();
  platform::Window parent;
  WindowSink sink{common};
};

TEST_F(WindowSinkTest, ValuesReachTheInputWhileItNamesItsSourcesAndNoneOnceItIsGone) {
  const platform::HWND a = addOpcInput(), b = addOpcInput();
  EXPECT_NE(dynamic_cast<automation::IOpcValueTarget*>(dispatchOf(a)), nullptr);
  ASSERT_TRUE(sink.accepts(a));
  sink.deliver(a, Variant::r8(21.5), 192);
  EXPECT_EQ(valueOf(a), 21.5);
  EXPECT_EQ(qualityOf(a), 192);
  sink.deliver(a, Variant::r8(22), 64);  // the second value goes the known way
  EXPECT_EQ(valueOf(a), 22);
  EXPECT_EQ(qualityOf(a), 64);

  // Lists emptied during the run are seen at the next value.
  automation::putProperty(dispatchOf(a), 10, Variant::text(""));
  EXPECT_FALSE(sink.accepts(a));
  automation::putProperty(dispatchOf(a), 10, Variant::text("urn:stendor:testpeer"));
  EXPECT_TRUE(sink.accepts(a));

  ASSERT_TRUE(sink.accepts(b));
  sink.deliver(b, Variant::r8(1), 192);
  common.record(common.findRecordByWindow(a)).control->destroy();
  EXPECT_FALSE(sink.accepts(a));
  sink.deliver(a, Variant::r8(5), 192);  // nothing to call, nothing called
  sink.deliver(b, Variant::r8(2), 192);
  EXPECT_EQ(valueOf(b), 2);
}

}  // namespace
}  // namespace opc
