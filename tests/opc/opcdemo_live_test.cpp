// The OPC demo project run headless by the program against the test server: the temperature
// reaches the indicator and the selector's value is written to the setpoint.

#include <gtest/gtest.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QUrl>

#include "opc/ua/client.h"
#include "support/programrun.h"
#include "ua/testpeer.h"

namespace {

using testsupport::ProgramRun;

ProgramRun stendor(const QStringList& arguments, int timeoutMs = 60000) {
  return testsupport::runProgram(QStringLiteral(STENDOR_EXECUTABLE), arguments, timeoutMs);
}

TEST(OpcDemo, RunsHeadlessWithTheTemperatureArrivingAndTheSetpointWritten) {
  REQUIRE_TEST_PEER();
  ASSERT_EQ(stendor({QStringLiteral("--setup")}).exitCode, 0);
  // The demo names the server's usual port; this copy names the test server's.
  QFile demo(QStringLiteral(STENDOR_SOURCE_DIR "/examples/opc-demo.sdx"));
  ASSERT_TRUE(demo.open(QIODevice::ReadOnly));
  const QUrl url(TestPeer::url());
  const QString host = QStringLiteral("127.0.0.1:%1").arg(url.port());
  QByteArray text = demo.readAll();
  text.replace("127.0.0.1:4840", host.toUtf8());
  QTemporaryDir dir;
  QFile copy(dir.filePath(QStringLiteral("opc-demo.sdx")));
  ASSERT_TRUE(copy.open(QIODevice::WriteOnly));
  copy.write(text);
  copy.close();

  // The write cycle follows the first health check, about five seconds after the start.
  const ProgramRun run = stendor({QStringLiteral("--run"), copy.fileName(), QStringLiteral("--for"),
                                  QStringLiteral("8000"), QStringLiteral("--dump")},
                                 90000);
  ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
  const QJsonObject d = QJsonDocument::fromJson(run.out).object();
  QStringList journal;
  for (const QJsonValue& v : d["journal"].toArray()) journal << v.toObject()["text"].toString();
  EXPECT_TRUE(journal.contains(QStringLiteral("OPC запущен."))) << journal.join('\n').toStdString();
  EXPECT_TRUE(
      journal.contains("Подключение к urn:stendor:testpeer@" + host + " произведено успешно."))
      << journal.join('\n').toStdString();

  double temperature = -1;
  for (const QJsonValue& v : d["records"].toArray()) {
    const QJsonObject r = v.toObject();
    if (r["caption"].toString() != u"Индикатор_1" || r["kind"].toString() != u"design") continue;
    const QJsonObject contact = r["contacts"].toArray()[0].toObject();
    if (contact.contains("float")) temperature = contact["float"].toDouble();
  }
  EXPECT_GE(temperature, 14.9) << run.out.toStdString();
  EXPECT_LE(temperature, 25.1);

  opc::ua::Client client;
  ASSERT_EQ(client.connect(TestPeer::url()), opc::ua::status::Good);
  std::vector<opc::ua::DataValue> values;
  ASSERT_EQ(
      client.read({opc::ua::ReadValueId{opc::ua::NodeId::stringId(1, "Device1.Setpoint")}}, values),
      opc::ua::status::Good);
  EXPECT_EQ(values[0].value, opc::ua::Variant::doubleValue(42.5));
}

}  // namespace
