// The Modbus demo project run headless by the program against the test server: holding
// register 0 reaches the watched indicator and the selector's value lands in register 1.

#include <gtest/gtest.h>

#include <modbus/modbus.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "support/programrun.h"
#include "testserver.h"

namespace {

using testsupport::ProgramRun;

ProgramRun stendor(const QStringList& arguments, int timeoutMs = 60000) {
  return testsupport::runProgram(QStringLiteral(STENDOR_EXECUTABLE), arguments, timeoutMs);
}

TEST(ModbusDemo, RunsHeadlessReadingRegisterZeroAndWritingTheSelector) {
  REQUIRE_MODBUS_SERVER();
  ModbusTestServer server;
  ASSERT_TRUE(server.start());
  // The setup run has to succeed before the project is run, so a failure here ends the test early.
  ASSERT_EQ(stendor({QStringLiteral("--setup")}).exitCode, 0);
  // The demo's components leave the host empty: the variable names the test server.
  qputenv("STENDOR_MODBUS_URL", QStringLiteral("tcp://127.0.0.1:%1").arg(server.port()).toUtf8());
  const ProgramRun run = stendor(
      {QStringLiteral("--run"), QStringLiteral(STENDOR_SOURCE_DIR "/examples/modbus-demo.sdx"),
       QStringLiteral("--for"), QStringLiteral("2000"), QStringLiteral("--dump")},
      60000);
  // Cleared before the exit code is asserted: a failed ASSERT returns from the test at once and
  // would leave the variable set for later tests in this process.
  qunsetenv("STENDOR_MODBUS_URL");
  ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
  const QJsonObject d = QJsonDocument::fromJson(run.out).object();
  QStringList journal;
  for (const QJsonValue& v : d["journal"].toArray()) journal << v.toObject()["text"].toString();
  // The client's connection messages begin with "Modbus", so a journal without that word means no
  // outage was recorded during the run.
  EXPECT_FALSE(journal.join('\n').contains(QStringLiteral("Modbus")))
      << journal.join('\n').toStdString();

  // Stays -1 when no design record has the indicator's caption or its first contact carries no
  // float, so a missing value fails the comparison with 1234 instead of passing unnoticed.
  double shown = -1;
  for (const QJsonValue& v : d["records"].toArray()) {
    const QJsonObject r = v.toObject();
    if (r["caption"].toString() != u"Индикатор_1" || r["kind"].toString() != u"design") continue;
    const QJsonObject contact = r["contacts"].toArray()[0].toObject();
    if (contact.contains("float")) shown = contact["float"].toDouble();
  }
  EXPECT_EQ(shown, 1234) << run.out.toStdString();

  // The program has exited by now, but the server lives until the end of the test, so register 1
  // still holds what was written. libmodbus reads it directly, independent of the program's own
  // client.
  modbus_t* raw = modbus_new_tcp("127.0.0.1", server.port());
  ASSERT_NE(raw, nullptr);
  modbus_set_slave(raw, 1);
  ASSERT_EQ(modbus_connect(raw), 0);
  std::uint16_t written = 0;
  EXPECT_EQ(modbus_read_registers(raw, 1, 1, &written), 1);
  EXPECT_EQ(written, 42);
  modbus_close(raw);
  modbus_free(raw);
}

}  // namespace
