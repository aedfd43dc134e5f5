// The two example stations, each a process of its own, on one broker: station A publishes its
// generator's temperature, station B's input shows it on its watched indicator.

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include "support/dumpjournal.h"
#include "support/liveskip.h"
#include "support/programrun.h"
#include "testbroker.h"

using mqtttest::TestBroker;

namespace {

QString example(const char* name) {
  return QStringLiteral(STENDOR_SOURCE_DIR "/examples/") + QString::fromUtf8(name);
}

QJsonObject record(const QJsonObject& dump, const QString& caption, const QString& kind) {
  for (const QJsonValue& v : dump["records"].toArray()) {
    const QJsonObject r = v.toObject();
    if (r["kind"].toString() == kind && r["caption"].toString() == caption) return r;
  }
  return {};
}

}  // namespace

TEST(MqttStationsTest, StationBShowsTheTemperatureStationAPublishes) {
  TestBroker broker;
  REQUIRE_LIVE(!TestBroker::program().isEmpty(), "the mosquitto broker (scripts/install-deps)");
  ASSERT_TRUE(broker.start());
  // Both examples name the usual broker; the environment points them at the test's.
  qputenv("STENDOR_MQTT_URL", broker.url().toUtf8());
  const QString stendor = QStringLiteral(STENDOR_EXECUTABLE);
  ASSERT_EQ(testsupport::runProgram(stendor, {QStringLiteral("--setup")}).exitCode, 0);

  QProcess stationA;
  stationA.start(stendor,
                 {QStringLiteral("--headless"), QStringLiteral("--run"),
                  example("mqtt-station-a.sdx"), QStringLiteral("--for"), QStringLiteral("4000")});
  ASSERT_TRUE(stationA.waitForStarted());
  const testsupport::ProgramRun b =
      testsupport::runProgram(stendor, {QStringLiteral("--headless"), QStringLiteral("--run"),
                                        example("mqtt-station-b.sdx"), QStringLiteral("--for"),
                                        QStringLiteral("2000"), QStringLiteral("--dump")});
  stationA.waitForFinished(30000);
  qunsetenv("STENDOR_MQTT_URL");
  EXPECT_EQ(stationA.exitCode(), 0) << stationA.readAllStandardError().toStdString();
  ASSERT_EQ(b.exitCode, 0) << b.err.toStdString();
  const QJsonObject d = QJsonDocument::fromJson(b.out).object();
  EXPECT_TRUE(testsupport::journalProblems(d).isEmpty()) << b.out.toStdString();
  // The generator's sine runs between 18 and 22 degrees.
  const QJsonObject indicator =
      record(d, QStringLiteral("Температура_линии_1"), QStringLiteral("operator"));
  bool isNumber = false;
  const double shown = indicator["shown"].toString().toDouble(&isNumber);
  ASSERT_TRUE(isNumber) << b.out.toStdString();
  EXPECT_GE(shown, 18.0);
  EXPECT_LE(shown, 22.0);
}
