// The MQTT input and output components on a real broker: the output's values reach an input
// subscribed with a wildcard, a JSON field goes to contact 1 and the topic to contact 2, a
// malformed message keeps the value and is journalled (rate-limited), and an outage of the
// broker is journalled once.

#include <gtest/gtest.h>

#include <QFile>
#include <QLabel>
#include <QTemporaryDir>

#include "automation/classregistry.h"
#include "component_base/bushost.h"
#include "component_base/propertyexchange.h"
#include "component_base/qovbasicole.h"
#include "mqtt/brokeraddress.h"
#include "mqtt/connection.h"
#include "platform/widgets/windowops.h"
#include "support/liveskip.h"
#include "support/testmodules.h"
#include "testbroker.h"

using namespace automation;
using mqtttest::TestBroker;
using mqtttest::waitUntil;
using testsupport::BusHost;

namespace {

// Each test gets a broker and a bus host of its own. The broker is declared before the host, so
// C++ destroys the host first and the components never outlive the broker object they talk to.
class MqttComponentsTest : public ::testing::Test {
 protected:
  // The broker program is looked for before anything is registered. The environment variable is
  // cleared because it can point components at another broker than the one in their properties,
  // and a value left in the process would lead them away from the test's.
  void SetUp() override {
    REQUIRE_LIVE(!TestBroker::program().isEmpty(), "the mosquitto broker (scripts/install-deps)");
    ASSERT_TRUE(testsupport::registerTestModules());
    ASSERT_TRUE(succeeded(classes::registerModule(QStringLiteral(STENDOR_MQTT_MODULE))));
    qunsetenv("STENDOR_MQTT_URL");
  }
  // GoogleTest calls this even after a failed ASSERT has left the test body early, so the
  // components stop running while the broker still exists.
  void TearDown() override { host.setRunning(false); }
  // Creates an input and sets it up by property number: 1 is the topic filter, 2 the payload form
  // (0 number, 1 text, 2 JSON), 3 the path to the JSON field and 20 the broker's address. It does
  // not start anything; the tests call setRunning once their links are made.
  int input(const char* topic, int form, const char* path) {
    const int c = host.create("QOV.MQTTInput.1");
    putProperty(host.dispatch(c), 1, Variant::text(QString::fromUtf8(topic)));
    putProperty(host.dispatch(c), 2, Variant::i4(form));
    putProperty(host.dispatch(c), 3, Variant::text(QString::fromUtf8(path)));
    putProperty(host.dispatch(c), 20, Variant::text(broker.url()));
    return c;
  }
  QString text(int component, DISPID id) { return getTextProperty(host.dispatch(component), id); }
  // Collects the first argument of each event 112 since the last clearEvents, in the order the
  // host recorded them, so the size of the result tells how often something was journalled.
  std::vector<QString> journal() {
    std::vector<QString> lines;
    for (const auto& e : host.eventsOf(112)) lines.push_back(e.args[0].toText());
    return lines;
  }
  // A second client of the test's own, to publish what a foreign station would.
  std::unique_ptr<mqtt::Connection> client(const QString& user = {}, const QString& password = {}) {
    // Returns only after waiting for the connection, so callers can publish at once. The checks
    // are EXPECT because ASSERT needs a function returning void; a client that failed to connect
    // is therefore still returned.
    mqtt::ConnectionSettings s;
    s.url = broker.url();
    s.user = user;
    s.password = password;
    auto c = std::make_unique<mqtt::Connection>(s);
    EXPECT_TRUE(c->start());
    EXPECT_TRUE(waitUntil([&] { return c->isConnected(); }));
    return c;
  }
  TestBroker broker;
  BusHost host;
};

}  // namespace

TEST_F(MqttComponentsTest, AnOutputsValuesReachAWildcardInputAndItsIndicators) {
  ASSERT_TRUE(broker.start());
  // The + stands for exactly one topic level, so line1 matches here while the filter names no
  // line.
  const int in = input("plant/+/temperature", 0, "");
  const int value = host.create("QOV.Indicator.1");
  const int topic = host.create("QOV.Indicator.1");
  host.link(in, 1, value, 1);
  host.link(in, 2, topic, 1);
  const int out = host.create("QOV.MQTTOutput.1");
  putProperty(host.dispatch(out), 1, Variant::text("plant/line1/temperature"));
  putProperty(host.dispatch(out), 2, Variant::i4(1));
  putProperty(host.dispatch(out), 20, Variant::text(broker.url()));
  // The selector is the source of values: putting its property 1 sends the number out of contact
  // 1, through the link and into the output, which publishes it.
  const int selector = host.create("QOV.Selector.1");
  host.link(selector, 1, out, 1);
  host.setRunning(true);
  // Until the input's subscription holds, values may pass it by; the selector repeats.
  ASSERT_TRUE(waitUntil([&] {
    // Put again on each poll, since a value published before the subscription holds would not
    // arrive. The indicator shows two decimals, so 21.5 is awaited as 21.50.
    putProperty(host.dispatch(selector), 1, Variant::r4(21.5f));
    return text(value, 2) == u"21.50";
  })) << text(value, 2).toStdString();
  EXPECT_EQ(text(topic, 2), QStringLiteral("plant/line1/temperature"));
  // Property 6 of the input holds the topic of the last message taken, the same text that left
  // contact 2.
  EXPECT_EQ(text(in, 6), QStringLiteral("plant/line1/temperature"));
  EXPECT_TRUE(journal().empty());
}

// The operator twin, which has the face, hears the broker itself and shows what came.
TEST_F(MqttComponentsTest, AnInputsFaceShowsTheTopicAndTheValueThatCame) {
  ASSERT_TRUE(broker.start());
  // The second argument asks for the operator twin; the other inputs here are created without it
  // and have no face to look at.
  const int face = host.create("QOV.MQTTInput.1", true);
  putProperty(host.dispatch(face), 1, Variant::text("plant/+/temperature"));
  putProperty(host.dispatch(face), 20, Variant::text(broker.url()));
  auto* label = platform::widgetFromHandle(host.window(face))->findChild<QLabel*>();
  ASSERT_NE(label, nullptr);
  // Before the first message the face shows the filter itself and dashes; afterwards the first
  // line becomes the real topic, so the wildcard disappears.
  EXPECT_EQ(label->text(), QStringLiteral("plant/+/temperature\n---"));
  host.setRunning(true);
  const auto station = client();
  ASSERT_TRUE(waitUntil([&] {
    station->publish(QStringLiteral("plant/line2/temperature"), "19.25", 0, false);
    return label->text() == u"plant/line2/temperature\n19.25";
  })) << label->text().toStdString();
}

TEST_F(MqttComponentsTest, AJsonFieldIsTakenAndAMalformedMessageKeepsTheValue) {
  ASSERT_TRUE(broker.start());
  // The index counts from zero: in {"data":{"values":[1,23.25]}} the path data.values[1] picks
  // 23.25, not 1.
  const int in = input("station/#", 2, "data.values[1]");
  const int value = host.create("QOV.Indicator.1");
  host.link(in, 1, value, 1);
  // On the same connection: a message it takes after the bad ones shows they have been taken.
  const int marker = input("marker/#", 1, "");
  host.setRunning(true);
  auto station = client();
  ASSERT_TRUE(waitUntil([&] {
    station->publish(QStringLiteral("station/a"), R"({"data":{"values":[1,23.25]}})", 0, false);
    return text(value, 2) == u"23.25";
  }));
  // From here journal() counts only what the bad messages below cause.
  host.clearEvents();
  // Three ways to fail: an array too short for index 1, text that is not JSON at all, and JSON cut
  // off in the middle.
  for (const char* bad : {R"({"data":{"values":[1]}})", "not json", R"({"data":)"})
    station->publish(QStringLiteral("station/b"), bad, 1, false);
  // Sent last, by the same client and in the same way as the bad messages, so it arrives behind
  // them. Without it the checks below could pass simply because the bad messages had not come yet.
  station->publish(QStringLiteral("marker/1"), "1", 1, false);
  ASSERT_TRUE(waitUntil([&] { return text(marker, 6) == u"marker/1"; }));
  // A refused message leaves all three as the last good one set them: the indicator, the input's
  // value in property 5 and its topic, still station/a and not station/b.
  EXPECT_EQ(text(value, 2), QStringLiteral("23.25"));
  EXPECT_EQ(text(in, 5), QStringLiteral("23.25"));
  EXPECT_EQ(text(in, 6), QStringLiteral("station/a"));
  // A good message after the bad ones must get through, which shows that the limit on journal
  // lines does not hold back values.
  station->publish(QStringLiteral("station/c"), R"({"data":{"values":[0,7]}})", 1, false);
  ASSERT_TRUE(waitUntil([&] { return text(value, 2) == u"7.00"; }));
  const auto lines = journal();
  ASSERT_EQ(lines.size(), 1u);  // rate-limited: the first of three
  // The line is about the first bad message, which is valid JSON without the wanted element; hence
  // a missing field and not a syntax error.
  EXPECT_EQ(lines[0], QStringLiteral("сообщение в \"station/b\" не принято: нет поля"));
}

TEST_F(MqttComponentsTest, ABrokerOutageIsJournalledOnceAndTheInputResumes) {
  ASSERT_TRUE(broker.start());
  const int in = input("t/#", 0, "");
  host.create("QOV.MQTTInput.1");  // a second input on the same connection journals nothing
  // The literal 1 is the id of the second component created in this test. Creating another one
  // before it would send these settings to the wrong component.
  putProperty(host.dispatch(1), 1, Variant::text("t/#"));
  putProperty(host.dispatch(1), 20, Variant::text(broker.url()));
  host.setRunning(true);
  broker.kill();
  ASSERT_TRUE(waitUntil([&] { return !journal().empty(); }));
  // The condition is never true, so this is a plain delay and its result is ignored on purpose.
  waitUntil([] { return false; }, 2000);  // the retries fail meanwhile
  ASSERT_EQ(journal().size(), 1u);
  // Only the beginning is compared, because the reason after the colon depends on how the
  // connection failed.
  EXPECT_TRUE(
      journal()[0].startsWith(QStringLiteral("брокер MQTT %1 недоступен: ").arg(broker.url())))
      << journal()[0].toStdString();
  // The inputs still hold the address they were given before the kill, so the broker has to come
  // back at that same address.
  ASSERT_TRUE(broker.start());
  auto station = client();
  ASSERT_TRUE(waitUntil(
      [&] {
        // Published anew on each poll, as the input hears nothing until one of its own retries has
        // connected and subscribed again.
        station->publish(QStringLiteral("t/x"), "5", 0, false);
        return text(in, 6) == u"t/x";
      },
      10000));
  // Coming back adds no line of its own: the outage is still the only entry.
  EXPECT_EQ(journal().size(), 1u);
}

TEST_F(MqttComponentsTest, APasswordFromItsFileLetsInAWrongOneIsRefusedAndNoneIsSaved) {
  // Set before start, so the broker knows the account from its first connection on.
  ASSERT_TRUE(broker.requirePassword(QStringLiteral("station"), QStringLiteral("s3cret")));
  ASSERT_TRUE(broker.start());
  QTemporaryDir dir;
  const QString passwordFile = dir.filePath(QStringLiteral("password"));
  QFile f(passwordFile);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  // The line end is there on purpose: the account's password has none, so the login succeeds only
  // if the component does not send it along.
  f.write("s3cret\n");
  f.close();
  const int in = input("auth/#", 0, "");
  // Property 22 is the user, 23 the password itself and 24 the file to read it from.
  putProperty(host.dispatch(in), 22, Variant::text("station"));
  putProperty(host.dispatch(in), 24, Variant::text(passwordFile));
  const int value = host.create("QOV.Indicator.1");
  host.link(in, 1, value, 1);
  // Same user, topic and broker as the first input; only the password differs, so a refusal can
  // come from nothing else.
  const int intruder = input("auth/#", 0, "");
  putProperty(host.dispatch(intruder), 22, Variant::text("station"));
  putProperty(host.dispatch(intruder), 23, Variant::text("wrong"));
  host.setRunning(true);
  auto station = client(QStringLiteral("station"), QStringLiteral("s3cret"));
  ASSERT_TRUE(waitUntil([&] {
    station->publish(QStringLiteral("auth/x"), "5", 0, false);
    return text(value, 2) == u"5.00";
  }));
  ASSERT_TRUE(waitUntil([&] { return !journal().empty(); }));
  // One line for two inputs: the one with the right password journals nothing.
  ASSERT_EQ(journal().size(), 1u);
  EXPECT_TRUE(journal()[0].contains(QStringLiteral("not authorised")))
      << journal()[0].toStdString();
  // Reading the password back gives a mask, whatever was put.
  EXPECT_EQ(text(intruder, 23), QStringLiteral("***"));

  // What the project file gets: the file's name, never a password.
  for (int c : {in, intruder}) {
    auto* component =
        dynamic_cast<component_base::CQovBasicOle*>(platform::targetFromHandle(host.window(c)));
    ASSERT_NE(component, nullptr);
    component_base::PropertyBag bag;
    component->saveProperties(bag);
    EXPECT_TRUE(bag.contains(QStringLiteral("PasswordFile")));
    // Looking for the key alone would miss a password stored under another name, so each value is
    // searched as well.
    for (const auto& [key, v] : bag.values()) {
      EXPECT_NE(key, QStringLiteral("Password"));
      EXPECT_FALSE(v.toString().contains(QStringLiteral("s3cret")) ||
                   v.toString().contains(QStringLiteral("wrong")))
          << key.toStdString();
    }
  }
}

TEST_F(MqttComponentsTest, AComponentWithoutABrokerUsesTheProjects) {
  ASSERT_TRUE(broker.start());
  // This setting belongs to the process and not to the fixture, so it outlives the test unless it
  // is put back.
  mqtt::setProjectBrokerUrl(broker.url());
  const int in = host.create("QOV.MQTTInput.1");
  putProperty(host.dispatch(in), 1, Variant::text("project/#"));
  host.setRunning(true);
  auto station = client();
  // The result is kept instead of asserted here: a failing ASSERT would return before the address
  // is reset and leave it to the tests that follow.
  const bool arrived = waitUntil([&] {
    station->publish(QStringLiteral("project/x"), "1", 0, false);
    return text(in, 6) == u"project/x";
  });
  mqtt::setProjectBrokerUrl(QString());
  EXPECT_TRUE(arrived);
}

// No broker needed: the payload form is an option list, saved by name, read by name or number.
TEST(MqttInputFormTest, ThePayloadFormIsAnOptionSavedByName) {
  ASSERT_TRUE(testsupport::registerTestModules());
  ASSERT_TRUE(succeeded(classes::registerModule(QStringLiteral(STENDOR_MQTT_MODULE))));
  BusHost host;
  const int in = host.create("QOV.MQTTInput.1");
  IDispatch* d = host.dispatch(in);
  EXPECT_EQ(getTextProperty(d, 2), QStringLiteral("Число"));
  EXPECT_TRUE(succeeded(putProperty(d, 2, Variant::text("JSON"))));
  EXPECT_EQ(getTextProperty(d, 2), QStringLiteral("JSON"));
  EXPECT_FALSE(succeeded(putProperty(d, 2, Variant::text("XML"))));
  // The options are numbered 0 to 2, so 3 is the first number past the end. A refused put leaves
  // the earlier choice in place.
  EXPECT_FALSE(succeeded(putProperty(d, 2, Variant::i4(3))));
  EXPECT_EQ(getTextProperty(d, 2), QStringLiteral("JSON"));
  auto* component =
      dynamic_cast<component_base::CQovBasicOle*>(platform::targetFromHandle(host.window(in)));
  ASSERT_NE(component, nullptr);
  component_base::PropertyBag bag;
  component->saveProperties(bag);
  EXPECT_EQ(bag.get(QStringLiteral("PayloadForm"))->toString(), QStringLiteral("JSON"));
  for (const auto& [stored, shown] :
       {std::pair{"1", "Текст"}, {"Текст", "Текст"}, {"junk", "Число"}}) {
    // A stored number is accepted as well as a name. Unknown text gives the default: before "junk"
    // is loaded the property holds "Текст", yet it then answers "Число", so loading does not keep
    // the old choice.
    bag.set(QStringLiteral("PayloadForm"), QString::fromUtf8(stored));
    component->loadProperties(bag);
    EXPECT_EQ(getTextProperty(d, 2), QString::fromUtf8(shown)) << stored;
  }
}

// The properties pane takes a help text with ':' and then ';' for a list of options: only the
// payload form is one.
TEST(MqttInputFormTest, OnlyThePayloadFormIsShownAsAList) {
  ASSERT_TRUE(testsupport::registerTestModules());
  ASSERT_TRUE(succeeded(classes::registerModule(QStringLiteral(STENDOR_MQTT_MODULE))));
  BusHost host;
  for (const char* progId : {"QOV.MQTTInput.1", "QOV.MQTTOutput.1"}) {
    IDispatch* d = host.dispatch(host.create(progId));
    const TypeInfo* info = d->typeInfo();
    ASSERT_NE(info, nullptr);
    int own = 0;
    for (const VarDesc& v : info->vars) {
      if (v.dispid >= 100) continue;  // the standard interface's
      ++own;
      // The order matters: "a: b; c" counts as a list, "a; b: c" does not, since the semicolon is
      // sought from the colon onwards.
      const qsizetype colon = v.helpString.indexOf(u':');
      const bool list = colon >= 0 && v.helpString.indexOf(u';', colon) >= 0;
      // Compared both ways, so the payload form must look like a list and no other property may.
      EXPECT_EQ(list, v.name == u"PayloadForm") << progId << " " << v.name.toStdString();
    }
    // Guards against an empty type description, with which the loop above would check nothing and
    // still pass.
    EXPECT_GE(own, 9) << progId;
  }
}
