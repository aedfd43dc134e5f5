// A station that publishes itself ("MqttPublish" in the project): its watched values arrive as
// retained JSON under stendor/<project>/…, its state says "online" while it runs and "offline"
// when it ends, and the broker's will says "offline" for a station that is killed.

#include <gtest/gtest.h>

#include <QDateTime>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <cmath>
#include <map>

#include "mqtt/connection.h"
#include "mqtt/station/stationpublisher.h"
#include "support/liveskip.h"
#include "support/programrun.h"
#include "testbroker.h"

using mqtttest::TestBroker;
using mqtttest::waitUntil;

namespace {

// Station A of the examples (or another project) with the setting on, as "station.sdx".
QString publishingStation(const QTemporaryDir& dir,
                          const QString& source = QStringLiteral(STENDOR_SOURCE_DIR
                                                                 "/examples/mqtt-station-a.sdx")) {
  QFile example(source);
  if (!example.open(QIODevice::ReadOnly)) return {};
  QByteArray text = example.readAll();
  text.replace("SaveConfigOnClose=\"False\"", "SaveConfigOnClose=\"False\" MqttPublish=\"True\"");
  const QString path = dir.filePath(QStringLiteral("station.sdx"));
  QFile out(path);
  if (!out.open(QIODevice::WriteOnly)) return {};
  out.write(text);
  return path;
}

class MqttStationPublishingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    REQUIRE_LIVE(!TestBroker::program().isEmpty(), "the mosquitto broker (scripts/install-deps)");
    ASSERT_TRUE(broker.start());
    qputenv("STENDOR_MQTT_URL", broker.url().toUtf8());
    ASSERT_EQ(testsupport::runProgram(stendor, {QStringLiteral("--setup")}).exitCode, 0);
    project = publishingStation(dir);
    ASSERT_FALSE(project.isEmpty());
    mqtt::ConnectionSettings s;
    s.url = broker.url();
    watcher = std::make_unique<mqtt::Connection>(s);
    ASSERT_TRUE(watcher->start());
    watcher->subscribe(QStringLiteral("stendor/station/#"), 1,
                       [this](const QString& topic, const QByteArray& payload) {
                         last[topic] = payload;
                         ++messages[topic];
                       });
    ASSERT_TRUE(waitUntil([&] { return watcher->isConnected(); }));
    waitUntil([] { return false; }, 200);  // the subscription settles
  }
  void TearDown() override { qunsetenv("STENDOR_MQTT_URL"); }
  void startStation(QProcess& station, const char* forMs) {
    station.start(stendor, {QStringLiteral("--headless"), QStringLiteral("--run"), project,
                            QStringLiteral("--for"), QString::fromLatin1(forMs)});
    ASSERT_TRUE(station.waitForStarted());
  }
  const QString stendor = QStringLiteral(STENDOR_EXECUTABLE);
  TestBroker broker;
  QTemporaryDir dir;
  QString project;
  std::unique_ptr<mqtt::Connection> watcher;
  std::map<QString, QByteArray> last;
  std::map<QString, int> messages;
};

}  // namespace

TEST(MqttStationTest, NamesBecomeTopicLevelsAndValuesJson) {
  EXPECT_EQ(mqtt::station::topicLevel(QStringLiteral("Температура")), "Температура");
  EXPECT_EQ(mqtt::station::topicLevel(QStringLiteral("a/b+c#d\n")), "a_b_c_d_");
  EXPECT_EQ(mqtt::station::topicLevel(QString()), "_");
  const qint64 t = QDateTime(QDate(2027, 1, 3), QTime(14, 5, 9, 123), Qt::UTC).toMSecsSinceEpoch();
  EXPECT_EQ(mqtt::station::valueJson(automation::Variant::r8(21.5), t, 192),
            R"({"q":192,"t":"2027-01-03T14:05:09.123Z","v":21.5})");
  EXPECT_EQ(mqtt::station::valueJson(automation::Variant::text("Насос"), t, 192),
            QByteArray(R"({"q":192,"t":"2027-01-03T14:05:09.123Z","v":"Насос"})"));
  EXPECT_EQ(mqtt::station::valueJson(automation::Variant::r8(std::nan("")), t, 0),
            R"({"q":0,"t":"2027-01-03T14:05:09.123Z","v":null})");
}

TEST_F(MqttStationPublishingTest, WatchedValuesAndTheStateArriveRetained) {
  QProcess station;
  startStation(station, "2500");
  const QString state = QStringLiteral("stendor/station/$state");
  const QString value = QStringLiteral("stendor/station/Температура/2");
  ASSERT_TRUE(waitUntil([&] { return last[state] == "online" && last.count(value); }, 10000));
  const QJsonObject o = QJsonDocument::fromJson(last[value]).object();
  EXPECT_GE(o["v"].toDouble(), 18.0);
  EXPECT_LE(o["v"].toDouble(), 22.0);
  EXPECT_EQ(o["q"].toInt(), 192);
  const QDateTime t = QDateTime::fromString(o["t"].toString(), Qt::ISODateWithMs);
  EXPECT_TRUE(t.isValid() && t.timeSpec() == Qt::UTC) << o["t"].toString().toStdString();
  ASSERT_TRUE(station.waitForFinished(30000));
  EXPECT_EQ(station.exitCode(), 0) << station.readAllStandardError().toStdString();
  ASSERT_TRUE(waitUntil([&] { return last[state] == "offline"; }));

  // Retained: a newcomer gets the last value and the state at once.
  std::map<QString, QByteArray> got;
  mqtt::ConnectionSettings s;
  s.url = broker.url();
  mqtt::Connection newcomer(s);
  ASSERT_TRUE(newcomer.start());
  newcomer.subscribe(
      QStringLiteral("stendor/station/#"), 1,
      [&](const QString& topic, const QByteArray& payload) { got[topic] = payload; });
  ASSERT_TRUE(waitUntil([&] { return got.count(state) && got.count(value); }));
  EXPECT_EQ(got[state], "offline");
}

TEST(MqttStationTest, AlarmsHaveATopicEachAndTheirStateAsJson) {
  alarms::AlarmRecord own;
  own.caption = QStringLiteral("Давление/1");
  own.priority = 2;
  own.message = QStringLiteral("вне границ");
  own.raisedMs = QDateTime(QDate(2027, 1, 3), QTime(14, 5, 9, 123), Qt::UTC).toMSecsSinceEpoch();
  EXPECT_EQ(mqtt::station::alarmTopic(own), QStringLiteral("$alarms/Давление_1"));
  alarms::AlarmRecord level = own;
  level.contact = 3;
  level.level = alarms::Level::LowLow;
  EXPECT_EQ(mqtt::station::alarmTopic(level), QStringLiteral("$alarms/Давление_1/3/LL"));
  alarms::Transition t;
  t.from = alarms::State::ActiveUnacknowledged;
  t.to = alarms::State::ActiveAcknowledged;
  t.timeMs = own.raisedMs + 1000;
  t.value = std::nan("");
  t.user = QStringLiteral("оператор");
  EXPECT_EQ(QString::fromUtf8(mqtt::station::alarmJson(own, t)),
            QStringLiteral(R"({"acknowledged":null,"cleared":null,"from":"active-unacknowledged",)"
                           R"("message":"вне границ","priority":2,)"
                           R"("raised":"2027-01-03T14:05:09.123Z","state":"active-acknowledged",)"
                           R"("t":"2027-01-03T14:05:10.123Z","user":"оператор","v":null})"));
}

// The alarm example publishing itself, with limits on the check's input and the check not
// watched: the check's own alarm and the input's high level arrive retained, each under its own
// topic, and the values the check reports only for its limits are not published.
TEST_F(MqttStationPublishingTest, AlarmTransitionsArriveRetainedPerAlarm) {
  QFile example(QStringLiteral(STENDOR_SOURCE_DIR "/examples/alarm-demo.sdx"));
  ASSERT_TRUE(example.open(QIODevice::ReadOnly));
  QByteArray text = example.readAll();
  text.replace("SaveConfigOnClose=\"False\"", "SaveConfigOnClose=\"False\" MqttPublish=\"True\"");
  text.replace("IsDebug=\"True\"", "IsDebug=\"False\"");
  text.replace("Precision=\"3\"/>",
               "Precision=\"3\"><ContactSettings Contact=\"1\" Alarms=\"True\" High=\"0.5\""
               " Priority=\"3\" Message=\"вход\"/></Component>");
  const QString path = dir.filePath(QStringLiteral("station.sdx"));  // the project "station"
  QFile out(path);
  ASSERT_TRUE(out.open(QIODevice::WriteOnly));
  out.write(text);
  out.close();
  project = path;
  QProcess station;
  startStation(station, "1200");
  const QString own = QStringLiteral("stendor/station/$alarms/Давление");
  const QString high = QStringLiteral("stendor/station/$alarms/Давление/1/H");
  ASSERT_TRUE(waitUntil([&] { return last.count(own) && last.count(high); }, 10000));
  const QJsonObject o = QJsonDocument::fromJson(last[high]).object();
  EXPECT_EQ(o["state"].toString(), QStringLiteral("active-unacknowledged"));
  EXPECT_EQ(o["from"].toString(), QStringLiteral("normal"));
  EXPECT_EQ(o["priority"].toInt(), 3);
  EXPECT_EQ(o["message"].toString(),
            QStringLiteral("вход: выше верхней предупредительной границы"));
  EXPECT_GT(o["v"].toDouble(), 0.5);
  EXPECT_EQ(o["raised"].toString(), o["t"].toString());
  ASSERT_TRUE(station.waitForFinished(30000));
  EXPECT_EQ(station.exitCode(), 0) << station.readAllStandardError().toStdString();
  for (const auto& [topic, payload] : last)
    EXPECT_FALSE(topic.startsWith(QStringLiteral("stendor/station/Давление/")))
        << topic.toStdString();

  // Retained: a newcomer sees them at once.
  std::map<QString, QByteArray> got;
  mqtt::ConnectionSettings s;
  s.url = broker.url();
  mqtt::Connection newcomer(s);
  ASSERT_TRUE(newcomer.start());
  newcomer.subscribe(
      QStringLiteral("stendor/station/$alarms/#"), 1,
      [&](const QString& topic, const QByteArray& payload) { got[topic] = payload; });
  ASSERT_TRUE(waitUntil([&] { return got.count(own) && got.count(high); }));
}

TEST_F(MqttStationPublishingTest, AKilledStationIsReportedOfflineByTheBrokersWill) {
  QProcess station;
  startStation(station, "20000");
  const QString state = QStringLiteral("stendor/station/$state");
  ASSERT_TRUE(waitUntil([&] { return last[state] == "online"; }, 10000));
  station.kill();
  station.waitForFinished();
  ASSERT_TRUE(waitUntil([&] { return last[state] == "offline"; }));
}

// Both twins of a watched component report each value; the broker hears it once. A constant
// generator linked into a limit check, both watched: as many messages of the limit's input as of
// the generator's sample, each 1.5.
TEST_F(MqttStationPublishingTest, EachValueIsPublishedOnceHoweverManyTwinsReportIt) {
  project = publishingStation(
      dir, QStringLiteral(STENDOR_SOURCE_DIR "/tests/history/data/constant-into-limit.sdx"));
  ASSERT_FALSE(project.isEmpty());
  QProcess station;
  startStation(station, "1500");
  ASSERT_TRUE(station.waitForFinished(30000));
  EXPECT_EQ(station.exitCode(), 0) << station.readAllStandardError().toStdString();
  const QString state = QStringLiteral("stendor/station/$state");
  ASSERT_TRUE(waitUntil([&] { return last[state] == "offline"; }));
  const QString sample = QStringLiteral("stendor/station/Генератор_1/2");
  const QString input = QStringLiteral("stendor/station/Уровень/1");
  EXPECT_GE(messages[sample], 5);
  EXPECT_EQ(messages[input], messages[sample]);
  EXPECT_EQ(QJsonDocument::fromJson(last[input])["v"].toDouble(), 1.5);
}
