// The Modbus input and output components on a small container: a register's value and quality
// leave the input's contacts, a selector's value is written through the output, and a component
// without a device says so in the journal (event 112).

#include <gtest/gtest.h>

#include <modbus/modbus.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include "automation/classregistry.h"
#include "component_base/bushost.h"
#include "support/testmodules.h"
#include "testserver.h"

using namespace automation;
using testsupport::BusHost;

namespace {

// Each test gets a new fixture and so its own container: component indexes and recorded events do
// not carry over from one test to the next.
class ModbusComponents : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(testsupport::registerTestModules());
    ASSERT_TRUE(succeeded(classes::registerModule(QStringLiteral(STENDOR_MODBUSIO_MODULE))));
    // A value inherited from the environment must not reach the test of an input without a device,
    // whose expected journal text names this variable.
    qunsetenv("STENDOR_MODBUS_URL");
  }
  void TearDown() override {
    host.setRunning(false);  // leaves the client before the server goes
  }
  // Lets the posted deliveries run until `done` or the time is up.
  static bool waitFor(const std::function<bool()>& done, int ms = 5000) {
    QElapsedTimer t;
    t.start();
    // Events are handled before the condition is checked, so a delivery already posted can satisfy
    // it in the same round. The time limit is looked at only between rounds, so a slow condition
    // can overrun it.
    while (t.elapsed() < ms) {
      QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
      if (done()) return true;
      QThread::msleep(2);
    }
    return false;
  }
  int intProperty(int component, DISPID id) {
    Variant v;
    getProperty(host.dispatch(component), id, VT_I4, v);
    return v.toInt();
  }
  // Points a component at one register of the local server. The table and the type are texts
  // chosen from a list and can be refused, so those two results are asserted. A failed assertion
  // leaves only this helper, and the calling test goes on.
  void address(int component, int port, const char* table, int addr, const char* type) {
    putProperty(host.dispatch(component), 10, Variant::text(QStringLiteral("127.0.0.1")));
    putProperty(host.dispatch(component), 11, Variant::i4(port));
    ASSERT_TRUE(succeeded(
        putProperty(host.dispatch(component), 13, Variant::text(QString::fromUtf8(table)))));
    putProperty(host.dispatch(component), 14, Variant::i4(addr));
    ASSERT_TRUE(succeeded(
        putProperty(host.dispatch(component), 15, Variant::text(QString::fromUtf8(type)))));
  }
  BusHost host;
};

}  // namespace

// Two inputs share one server: one reads a register that exists, the other address 5000, which the
// server refuses. Their qualities show that one input's error does not spoil the other's reading.
TEST_F(ModbusComponents, ValueAndQualityLeaveTheInputsContacts) {
  REQUIRE_MODBUS_SERVER();
  ModbusTestServer server;
  ASSERT_TRUE(server.start());
  const int input = host.create("QOV.ModbusInput.1");
  const int bad = host.create("QOV.ModbusInput.1");
  const int value = host.create("QOV.Indicator.1");
  const int quality = host.create("QOV.Indicator.1");
  const int badQuality = host.create("QOV.Indicator.1");
  address(input, server.port(), "регистры хранения", 20, "float32");  // float32 1.5
  // The register's 1.5 times 2.0 is the "3.00" awaited below.
  putProperty(host.dispatch(input), 17, Variant::r8(2.0));            // scale
  putProperty(host.dispatch(input), 19, Variant::i4(20));             // period
  address(bad, server.port(), "регистры хранения", 5000, "uint16");
  host.link(input, 1, value, 1);
  host.link(input, 2, quality, 1);
  host.link(bad, 2, badQuality, 1);
  host.setRunning(true);
  // The two inputs finish in no fixed order, so both results are awaited together. On a timeout
  // the message gives both texts and the failing input's own quality.
  ASSERT_TRUE(waitFor([&] {
    return getTextProperty(host.dispatch(value), 2) == u"3.00" &&
           getTextProperty(host.dispatch(badQuality), 2) == u"2";
  })) << getTextProperty(host.dispatch(value), 2).toStdString()
      << " " << getTextProperty(host.dispatch(badQuality), 2).toStdString() << " "
      << intProperty(bad, 2);
  EXPECT_EQ(getTextProperty(host.dispatch(quality), 2), u"0");  // an integer shows as one
  EXPECT_EQ(intProperty(bad, 2), 2);                            // illegal data address
  EXPECT_TRUE(host.eventsOf(112).empty());
}

TEST_F(ModbusComponents, TheOutputWritesWhatArrivesWhileRunning) {
  REQUIRE_MODBUS_SERVER();
  ModbusTestServer server;
  ASSERT_TRUE(server.start());
  const int selector = host.create("QOV.Selector.1");
  const int output = host.create("QOV.ModbusOutput.1");
  address(output, server.port(), "регистры хранения", 500, "int16");  // int16
  host.link(selector, 1, output, 1);
  putProperty(host.dispatch(selector), 1, Variant::r4(9.0f));  // not running: not written
  host.setRunning(true);
  putProperty(host.dispatch(selector), 1, Variant::r4(-7.0f));
  // Value and quality are awaited together, so the test goes on only once the output holds -7 and
  // reports no error.
  ASSERT_TRUE(waitFor([&] {
    Variant v;
    getProperty(host.dispatch(output), 1, VT_R8, v);
    return v.toDouble() == -7.0 && intProperty(output, 2) == 0;
  }));
  // A second connection, made directly with libmodbus, reads the register from the server, so the
  // result does not rest on what the component says of itself.
  modbus_t* raw = modbus_new_tcp("127.0.0.1", server.port());
  ASSERT_NE(raw, nullptr);
  modbus_set_slave(raw, 1);
  ASSERT_EQ(modbus_connect(raw), 0);
  // As a 16-bit two's complement number, -7 is 65536 - 7 = 65529, or 0xFFF9.
  std::uint16_t word = 0;
  // The write's outcome comes after the server took it.
  ASSERT_TRUE(
      waitFor([&] { return modbus_read_registers(raw, 500, 1, &word) == 1 && word == 0xFFF9; }));
  modbus_close(raw);
  modbus_free(raw);
}

TEST_F(ModbusComponents, AnInputWithoutADeviceSaysSoInTheJournal) {
  const int input = host.create("QOV.ModbusInput.1");
  host.setRunning(true);
  // Nothing is awaited here: the event has to be recorded by the time setRunning returns.
  const auto events = host.eventsOf(112);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_TRUE(events[0].args[0].toText().contains(QStringLiteral("STENDOR_MODBUS_URL")));
  EXPECT_EQ(intProperty(input, 2), -2);
}

TEST_F(ModbusComponents, PropertiesStayWithinWhatTheProtocolAllows) {
  const int output = host.create("QOV.ModbusOutput.1");
  // Numbers out of range are brought to the nearest bound, as 70000 to 65535 and -1 to 0. Property
  // 12 has a gap: 250 becomes 247, yet 255 is kept as given.
  const struct {
    DISPID id;
    int given, kept;
  } numbers[] = {{11, 70000, 65535}, {12, 300, 247}, {12, 250, 247},
                 {12, 255, 255},     {14, -1, 0},    {14, 70000, 65535}};
  for (const auto& c : numbers) {
    putProperty(host.dispatch(output), c.id, Variant::i4(c.given));
    EXPECT_EQ(intProperty(output, c.id), c.kept) << c.id;
  }
  const struct {
    DISPID id;
    const char* given;
    const char* kept;
  } choices[] = {
      {13, "катушки", "катушки"},
      {13, "входные регистры", "катушки"},  // read-only: an output keeps the table it had
      {15, "float32", "float32"},
      {15, "int64", "float32"},
      {16, "CDAB", "CDAB"},
      {16, "cdab", "CDAB"},
  };
  // One output goes through all the rows, so their order matters: "int64" reads back as "float32"
  // only because the row before stored that.
  for (const auto& c : choices) {
    putProperty(host.dispatch(output), c.id, Variant::text(QString::fromUtf8(c.given)));
    EXPECT_EQ(getTextProperty(host.dispatch(output), c.id), QString::fromUtf8(c.kept)) << c.given;
  }
}
