// Where a component's device is: its own host, or STENDOR_MODBUS_URL when it leaves it empty.

#include <gtest/gtest.h>

#include "modbus/point.h"

namespace {

using namespace modbus;

TEST(ModbusEndpoint, UrlFillsOnlyAnEmptyHost) {
  qputenv("STENDOR_MODBUS_URL", "tcp://127.0.0.1:1502");
  // The URL replaces both host and port, so 1502 wins over the 502 passed in, while the unit stays
  // the caller's 3.
  Endpoint e = resolveEndpoint(QString(), 502, 3);
  EXPECT_EQ(e.host, QStringLiteral("127.0.0.1"));
  EXPECT_EQ(e.port, 1502);
  EXPECT_EQ(e.unit, 3);
  // The variable is still set here, yet a host of the component's own takes precedence and keeps
  // its port; the blanks around it are trimmed.
  e = resolveEndpoint(QStringLiteral(" plc7 "), 5020, 1);
  EXPECT_EQ(e.host, QStringLiteral("plc7"));
  EXPECT_EQ(e.port, 5020);
  qputenv("STENDOR_MODBUS_URL", "http://127.0.0.1:1502");
  EXPECT_TRUE(resolveEndpoint(QString(), 502, 1).host.isEmpty());
  qunsetenv("STENDOR_MODBUS_URL");
  EXPECT_TRUE(resolveEndpoint(QString(), 502, 1).host.isEmpty());
}

TEST(ModbusEndpoint, ParsesOnlyPlainTcpUrls) {
  // Without a port the URL means 502, and the unit is 1.
  EXPECT_EQ(parseUrl(QStringLiteral("tcp://host")), (Endpoint{QStringLiteral("host"), 502, 1}));
  EXPECT_EQ(parseUrl(QStringLiteral("tcp://10.0.0.2:5020/"))->port, 5020);
  // The last one fails on its port, since 99999 is above 65535.
  for (const char* bad : {"", "host:502", "udp://host:502", "tcp://", "tcp://u@host:502",
                          "tcp://host:502/x", "tcp://host:502?a=1", "tcp://host:99999"})
    EXPECT_FALSE(parseUrl(QString::fromLatin1(bad))) << bad;
}

}  // namespace
