// The MQTT connection against a real broker (mosquitto on a loopback port of the test's own):
// wildcard subscriptions, reconnecting after the broker is killed (one outage, one report), and
// the bounded queue of QoS 1 messages while the broker is away.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QStandardPaths>
#include <QStringList>
#include <algorithm>
#include <memory>

#include "mqtt/connection.h"
#include "support/liveskip.h"
#include "testbroker.h"

using namespace mqtt;
using mqtttest::TestBroker;
using mqtttest::waitUntil;

namespace {

class MqttLiveTest : public ::testing::Test {
 protected:
  void SetUp() override {
    REQUIRE_LIVE(!TestBroker::program().isEmpty(), "the mosquitto broker (scripts/install-deps)");
  }
  std::unique_ptr<Connection> connect(int minBackoffMs = 50, int queueLimit = 1000) {
    ConnectionSettings s;
    s.url = broker.url();
    s.minBackoffMs = minBackoffMs;
    s.maxBackoffMs = std::max(minBackoffMs, 400);
    s.queueLimit = queueLimit;
    auto c = std::make_unique<Connection>(s);
    EXPECT_TRUE(c->start()) << c->error().toStdString();
    return c;
  }
  TestBroker broker;
};

struct Received {
  QStringList topics;
  QList<QByteArray> payloads;
  Connection::MessageHandler handler() {
    return [this](const QString& t, const QByteArray& p) {
      topics << t;
      payloads << p;
    };
  }
};

}  // namespace

TEST_F(MqttLiveTest, WildcardSubscriptionsGetWhatTheirFiltersMatch) {
  ASSERT_TRUE(broker.start());
  auto subscriber = connect();
  auto publisher = connect();
  Received plus, hash;
  subscriber->subscribe(QStringLiteral("plant/+/temperature"), 1, plus.handler());
  subscriber->subscribe(QStringLiteral("plant/#"), 1, hash.handler());
  ASSERT_TRUE(waitUntil([&] { return subscriber->isConnected() && publisher->isConnected(); }));
  // The subscriptions travel after the connection is acknowledged; a marker shows they hold.
  ASSERT_TRUE(waitUntil([&] {
    publisher->publish(QStringLiteral("plant/marker"), "m", 0, false);
    return !hash.topics.isEmpty();
  }));
  publisher->publish(QStringLiteral("plant/line1/temperature"), "21.5", 1, false);
  publisher->publish(QStringLiteral("plant/line2/pressure"), "3", 1, false);
  publisher->publish(QStringLiteral("other/line1/temperature"), "9", 1, false);
  const auto unmarked = [&] {
    QStringList t = hash.topics;
    t.removeAll(QStringLiteral("plant/marker"));
    return t.join(u' ').toStdString();
  };
  ASSERT_TRUE(waitUntil([&] { return unmarked().size() > 40; }));
  ASSERT_TRUE(waitUntil([&] { return !plus.topics.isEmpty(); }));
  EXPECT_EQ(plus.topics.join(u' ').toStdString(), "plant/line1/temperature");
  EXPECT_EQ(plus.payloads.value(0), QByteArray("21.5"));
  EXPECT_EQ(unmarked(), "plant/line1/temperature plant/line2/pressure");
}

TEST_F(MqttLiveTest, ABrokerDownAtStartOrKilledIsRetriedAndReportedOncePerOutage) {
  auto c = connect(50);  // the broker is not there yet
  int outages = 0, outagesSeenBySecond = 0, ups = 0;
  c->addStateListener([&](const StateChange& s) {
    if (s.outageBegins) ++outages;
    if (s.up) ++ups;
  });
  c->addStateListener([&](const StateChange& s) {
    if (s.outageBegins) ++outagesSeenBySecond;
  });
  Received got;
  c->subscribe(QStringLiteral("t/#"), 1, got.handler());
  ASSERT_TRUE(waitUntil([&] { return outages == 1; }));
  QCoreApplication::processEvents();
  ASSERT_TRUE(broker.start());
  ASSERT_TRUE(waitUntil([&] { return ups == 1; }));
  EXPECT_EQ(outages, 1);

  broker.kill();
  ASSERT_TRUE(waitUntil([&] { return outages == 2; }));
  // Several retries fail meanwhile (every 50 … 400 ms); none is a new outage.
  waitUntil([] { return false; }, 1500);
  EXPECT_EQ(outages, 2);
  ASSERT_TRUE(broker.start());
  ASSERT_TRUE(waitUntil([&] { return ups == 2; }));
  EXPECT_EQ(outages, 2);
  EXPECT_EQ(outagesSeenBySecond, 0);

  // The subscription was renewed on the new connection.
  auto publisher = connect();
  ASSERT_TRUE(waitUntil([&] {
    publisher->publish(QStringLiteral("t/again"), "1", 0, false);
    return !got.topics.isEmpty();
  }));
  EXPECT_EQ(got.topics.value(0), QStringLiteral("t/again"));
}

TEST_F(MqttLiveTest, Qos1MessagesWhileTheBrokerIsAwayAreBoundedAndTheNewestSurvive) {
  ASSERT_TRUE(broker.start());
  constexpr int kLimit = 10;
  // The publisher waits longer between retries, so the subscriber is back first.
  auto publisher = connect(1500, kLimit);
  auto subscriber = connect(50);
  Received got;
  subscriber->subscribe(QStringLiteral("q/#"), 1, got.handler());
  ASSERT_TRUE(waitUntil([&] { return publisher->isConnected() && subscriber->isConnected(); }));
  broker.kill();
  ASSERT_TRUE(waitUntil([&] { return !publisher->isConnected(); }));
  for (int i = 0; i < 100; ++i)
    EXPECT_NE(publisher->publish(QStringLiteral("q/n"), QByteArray::number(i), 1, false),
              Connection::Publish::Sent);
  ConnectionStats s = publisher->stats();
  EXPECT_EQ(s.held, kLimit);
  EXPECT_EQ(s.dropped, 100 - kLimit);
  // QoS 0 is never kept while away.
  EXPECT_EQ(publisher->publish(QStringLiteral("q/zero"), "0", 0, false),
            Connection::Publish::Dropped);

  ASSERT_TRUE(broker.start());
  ASSERT_TRUE(waitUntil([&] { return got.payloads.size() >= kLimit; }, 10000));
  QList<QByteArray> expected;
  for (int i = 100 - kLimit; i < 100; ++i) expected << QByteArray::number(i);
  EXPECT_EQ(got.payloads, expected);
  ASSERT_TRUE(waitUntil([&] { return publisher->stats().unacknowledged == 0; }));
  s = publisher->stats();
  EXPECT_EQ(s.held, 0);
  // And the queue is not stuck afterwards.
  EXPECT_EQ(publisher->publish(QStringLiteral("q/n"), "after", 1, false),
            Connection::Publish::Sent);
  ASSERT_TRUE(waitUntil([&] { return got.payloads.size() == kLimit + 1; }));
}

TEST_F(MqttLiveTest, AFilterGivenUpAndTakenAgainReceivesAgain) {
  ASSERT_TRUE(broker.start());
  auto subscriber = connect();
  auto publisher = connect();
  ASSERT_TRUE(waitUntil([&] { return subscriber->isConnected() && publisher->isConnected(); }));
  Received first, second;
  const int id = subscriber->subscribe(QStringLiteral("again/#"), 1, first.handler());
  ASSERT_TRUE(waitUntil([&] {
    publisher->publish(QStringLiteral("again/a"), "1", 0, false);
    return !first.topics.isEmpty();
  }));
  subscriber->unsubscribe(id);
  subscriber->subscribe(QStringLiteral("again/#"), 1, second.handler());
  ASSERT_TRUE(waitUntil([&] {
    publisher->publish(QStringLiteral("again/b"), "2", 0, false);
    return !second.topics.isEmpty();
  }));
}

TEST_F(MqttLiveTest, TlsConnectsWithTheRightAuthorityOnly) {
  REQUIRE_LIVE(!QStandardPaths::findExecutable(QStringLiteral("openssl")).isEmpty(),
               "openssl to make the test's certificates");
  QString otherCa, ca;
  ASSERT_TRUE(broker.useTls(otherCa));  // an authority that signs nothing the broker shows
  ASSERT_TRUE(broker.useTls(ca));
  ASSERT_TRUE(broker.start());
  const auto tls = [&](const QString& caFile) {
    ConnectionSettings s;
    s.url = broker.tlsUrl();
    s.caFile = caFile;
    auto c = std::make_unique<Connection>(s);
    EXPECT_TRUE(c->start()) << c->error().toStdString();
    return c;
  };
  auto subscriber = tls(ca), publisher = tls(ca), stranger = tls(otherCa);
  int strangerOutages = 0;
  stranger->addStateListener([&](const StateChange& s) { strangerOutages += s.outageBegins; });
  Received got;
  subscriber->subscribe(QStringLiteral("secure/#"), 1, got.handler());
  ASSERT_TRUE(waitUntil([&] {
    publisher->publish(QStringLiteral("secure/a"), "1", 0, false);
    return !got.topics.isEmpty();
  }));
  ASSERT_TRUE(waitUntil([&] { return strangerOutages == 1; }));
  EXPECT_FALSE(stranger->isConnected());
  // A plain connection to the TLS port gets nowhere either.
  ConnectionSettings plain;
  plain.url = broker.url();
  Connection c(plain);
  ASSERT_TRUE(c.start());
  waitUntil([] { return false; }, 500);
  EXPECT_FALSE(c.isConnected());

  // A certificate file that is not there is refused at once.
  ConnectionSettings missing;
  missing.url = broker.tlsUrl();
  missing.caFile = QStringLiteral("/nonexistent/ca.crt");
  Connection m(missing);
  EXPECT_FALSE(m.start());
  EXPECT_FALSE(m.error().isEmpty());
}

TEST_F(MqttLiveTest, TwoClientsWithOneIdDoNotKickEachOtherOffAtFullSpeed) {
  ASSERT_TRUE(broker.start());
  ConnectionSettings s;
  s.url = broker.url();
  s.clientId = QStringLiteral("twin");
  s.minBackoffMs = 100;
  s.maxBackoffMs = 1600;
  Connection a(s), b(s);
  int ups = 0;
  for (Connection* c : {&a, &b})
    c->addStateListener([&](const StateChange& change) { ups += change.up; });
  ASSERT_TRUE(a.start() && b.start());
  // The broker drops the older of the two at each connect. At a steady 100 ms pause they would
  // connect about 30 times in these 3 s; each pause after a dropped connection grows instead.
  waitUntil([] { return false; }, 3000);
  EXPECT_GE(ups, 2);
  EXPECT_LE(ups, 12);
}
