// The parts of the MQTT client that need no broker: addresses, topic filters, payload forms and
// the journal's throttle.

#include <gtest/gtest.h>

#include "mqtt/brokeraddress.h"
#include "mqtt/journalthrottle.h"
#include "mqtt/payload.h"
#include "mqtt/topicfilter.h"

using namespace mqtt;

TEST(MqttAddressTest, ParsesMqttAndMqttsAndRefusesTheRest) {
  struct Case {
    const char* url;
    bool ok;
    const char* host;
    int port;
    bool tls;
  };
  const Case cases[] = {
      {"mqtt://127.0.0.1:1884", true, "127.0.0.1", 1884, false},
      {"mqtt://broker.local", true, "broker.local", 1883, false},
      {"mqtts://broker.local", true, "broker.local", 8883, true},
      {"MQTTS://[::1]:9000/", true, "::1", 9000, true},
      {"tcp://host:1883", false, "", 0, false},
      {"mqtt://user:secret@host:1883", false, "", 0, false},
      {"mqtt://host:1883/topic", false, "", 0, false},
      {"mqtt://:1883", false, "", 0, false},
      {"mqtt://host:99999", false, "", 0, false},
      {"", false, "", 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    const auto a = parseBrokerUrl(QString::fromUtf8(c.url));
    ASSERT_EQ(a.has_value(), c.ok);
    if (!c.ok) continue;
    EXPECT_EQ(a->host, QString::fromUtf8(c.host));
    EXPECT_EQ(a->port, c.port);
    EXPECT_EQ(a->tls, c.tls);
  }
}

TEST(MqttAddressTest, EnvironmentBeforePropertyBeforeProjectBeforeDefault) {
  qunsetenv(kBrokerUrlVariable);
  setProjectBrokerUrl(QString());
  EXPECT_EQ(effectiveBrokerUrl(QString()), QString::fromLatin1(kDefaultBrokerUrl));
  setProjectBrokerUrl(QStringLiteral("mqtt://project:3"));
  EXPECT_EQ(effectiveBrokerUrl(QString()), QStringLiteral("mqtt://project:3"));
  EXPECT_EQ(effectiveBrokerUrl(QStringLiteral(" mqtt://a:1 ")), QStringLiteral("mqtt://a:1"));
  qputenv(kBrokerUrlVariable, "mqtt://b:2");
  EXPECT_EQ(effectiveBrokerUrl(QStringLiteral("mqtt://a:1")), QStringLiteral("mqtt://b:2"));
  EXPECT_EQ(effectiveBrokerUrl(QString()), QStringLiteral("mqtt://b:2"));
  qunsetenv(kBrokerUrlVariable);
  setProjectBrokerUrl(QString());
}

TEST(MqttTopicTest, WildcardsMatchAsTheProtocolSays) {
  struct Case {
    const char* filter;
    const char* topic;
    bool matches;
  };
  const Case cases[] = {
      {"plant/line1/temperature", "plant/line1/temperature", true},
      {"plant/line1/temperature", "plant/line1/pressure", false},
      {"plant/+/temperature", "plant/line2/temperature", true},
      {"plant/+/temperature", "plant/line2/a/temperature", false},
      {"plant/+", "plant/", true},  // an empty level is a level
      {"plant/#", "plant", true},
      {"plant/#", "plant/a/b/c", true},
      {"plant/#", "plants/a", false},
      {"#", "a/b", true},
      {"+/+", "a/b", true},
      {"+/+", "a", false},
      {"+", "a/b", false},
      {"#", "$SYS/broker", false},
      {"+/broker", "$SYS/broker", false},
      {"$SYS/#", "$SYS/broker", true},
      {"a/b", "a/b/c", false},
      {"a/b/c", "a/b", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.filter) + " ~ " + c.topic);
    ASSERT_TRUE(isValidFilter(QString::fromUtf8(c.filter)));
    EXPECT_EQ(topicMatches(QString::fromUtf8(c.filter), QString::fromUtf8(c.topic)), c.matches);
  }
  for (const char* bad : {"", "a/#/b", "a/b#", "a+/b", "##"}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(isValidFilter(QString::fromUtf8(bad)));
  }
  EXPECT_EQ(printableTopic(u"a/b\nЛиния 2\r\x1b[2J"), QStringLiteral("a/b?Линия 2??[2J"));
  EXPECT_EQ(printableTopic(QString(300, u'x'), 200), QString(200, u'x') + u'…');
  EXPECT_TRUE(isValidTopic(u"plant/line1/temperature"));
  EXPECT_FALSE(isValidTopic(u"plant/+/temperature"));
  EXPECT_FALSE(isValidTopic(u"plant/#"));
  EXPECT_FALSE(isValidTopic(u""));
}

TEST(MqttPayloadTest, EachFormReadsItsValueOrSaysWhyNot) {
  struct Case {
    const char* payload;
    PayloadForm form;
    const char* path;
    PayloadError error;
    bool isNumber;
    double number;
    const char* text;
  };
  const Case cases[] = {
      {" 21.5\n", PayloadForm::Number, "", PayloadError::None, true, 21.5, ""},
      {"-1e3", PayloadForm::Number, "", PayloadError::None, true, -1000, ""},
      {"+7", PayloadForm::Number, "", PayloadError::None, true, 7, ""},
      {"21,5", PayloadForm::Number, "", PayloadError::NotANumber, false, 0, ""},
      {"nan", PayloadForm::Number, "", PayloadError::NotANumber, false, 0, ""},
      {"", PayloadForm::Number, "", PayloadError::NotANumber, false, 0, ""},
      {"12abc", PayloadForm::Number, "", PayloadError::NotANumber, false, 0, ""},
      {"Насос A", PayloadForm::Text, "", PayloadError::None, false, 0, "Насос A"},
      {"\xff\xfe", PayloadForm::Text, "", PayloadError::NotUtf8, false, 0, ""},
      {R"({"v":23.25,"q":192})", PayloadForm::Json, "v", PayloadError::None, true, 23.25, ""},
      {R"({"data":{"values":[1,{"t":"x"},3]}})", PayloadForm::Json, "data.values[1].t",
       PayloadError::None, false, 0, "x"},
      {R"({"data":{"values":[1,2,3]}})", PayloadForm::Json, "data.values.2", PayloadError::None,
       true, 3, ""},
      {R"([10,20])", PayloadForm::Json, "[1]", PayloadError::None, true, 20, ""},
      {R"({"on":true})", PayloadForm::Json, "on", PayloadError::None, true, 1, ""},
      {R"({"v":1})", PayloadForm::Json, "w", PayloadError::FieldMissing, false, 0, ""},
      {R"({"v":[1]})", PayloadForm::Json, "v[5]", PayloadError::FieldMissing, false, 0, ""},
      {R"({"v":{"a":1}})", PayloadForm::Json, "v", PayloadError::FieldNotScalar, false, 0, ""},
      {R"({"v":null})", PayloadForm::Json, "v", PayloadError::FieldNotScalar, false, 0, ""},
      {R"({"v":1})", PayloadForm::Json, "v..w", PayloadError::BadFieldPath, false, 0, ""},
      {R"({"v":1})", PayloadForm::Json, "v[x]", PayloadError::BadFieldPath, false, 0, ""},
      {R"({"v":1)", PayloadForm::Json, "v", PayloadError::NotJson, false, 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.payload) + " / " + c.path);
    PayloadValue v;
    ASSERT_EQ(parsePayload(QByteArrayView(c.payload), c.form, QString::fromUtf8(c.path), v),
              c.error);
    if (c.error != PayloadError::None) {
      EXPECT_FALSE(payloadErrorText(c.error).isEmpty());
      continue;
    }
    EXPECT_EQ(v.isNumber, c.isNumber);
    if (c.isNumber)
      EXPECT_DOUBLE_EQ(v.number, c.number);
    else
      EXPECT_EQ(v.text, QString::fromUtf8(c.text));
  }
  PayloadValue v;
  EXPECT_EQ(parsePayload(QByteArray(kMaxPayloadBytes + 1, '1'), PayloadForm::Number, {}, v),
            PayloadError::TooLarge);
}

TEST(MqttThrottleTest, OneLineAnIntervalCountingThoseLeftOut) {
  JournalThrottle t(10000);
  qint64 skipped = -1;
  EXPECT_TRUE(t.admit(0, skipped));
  EXPECT_EQ(skipped, 0);
  for (qint64 ms = 1; ms < 10000; ms += 1000) EXPECT_FALSE(t.admit(ms, skipped));
  EXPECT_TRUE(t.admit(10000, skipped));
  EXPECT_EQ(skipped, 10);
  EXPECT_TRUE(t.admit(30000, skipped));
  EXPECT_EQ(skipped, 0);
}
