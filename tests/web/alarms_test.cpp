// The alarms in the web view: the list in the alarm pane's order with its fields, acknowledging
// as the signed-in operator (journalled with that name), and the pushes of transitions.

#include <QDateTime>

#include "runtime/alarmevents.h"
#include "webfixture.h"

using namespace webtest;
using alarms::EventKind;

namespace {

// FixedAccess whose sessions have names.
struct NamedAccess : FixedAccess {
  // Every token other than kOperatorToken, an unknown one included, gets the second name, so a
  // name from here does not show that the token belongs to a session.
  QString userOf(QByteArrayView token) override {
    return token == kOperatorToken ? QStringLiteral("Ирина") : QStringLiteral("зритель");
  }
};

// Tests feed events straight into the session's alarm table with times of their own choosing, then
// read the outcome through the web server. Expected orders and timestamps are therefore exact and
// do not depend on when the test runs.
class WebAlarmsTest : public WebServerTest {
 protected:
  void SetUp() override {
    WebServerTest::SetUp();
    startServer(web::ServerOptions{}, &named);
  }
  // An alarm of the face's component, raised at `raisedMs`.
  int raise(const char* caption, int priority, std::int64_t raisedMs, double value) {
    // The alarm belongs to the record that findTwin gives for the face, while the web list reports
    // the face itself as the source. The field checks below rely on that way back.
    const int source = host.session().common().findTwin(face(caption));
    // The number returned here is the one apply() takes and the one the JSON carries as "alarm".
    const int alarm = host.session().alarms().alarmOf(source, QString::fromUtf8(caption),
                                                      QStringLiteral("вне границ"), priority);
    apply(alarm, EventKind::OutOfLimit, raisedMs, value);
    return alarm;
  }
  // The defaults suit limit events: user is given for acknowledging and shelving, untilMs for
  // shelving alone.
  void apply(int alarm, EventKind kind, std::int64_t timeMs, double value = 0,
             const char* user = "", std::int64_t untilMs = 0) {
    alarms::AlarmEvent e;
    e.kind = kind, e.timeMs = timeMs, e.value = value, e.user = QString::fromUtf8(user);
    e.untilMs = untilMs;
    runtime::applyAlarmEvent(host.session(), alarm, e);
  }
  // A wrong status is recorded without stopping the test. A body that is not JSON gives an empty
  // object, so the caller's own checks fail too.
  QJsonObject getAlarms(const QByteArray& path = "/api/alarms") {
    const HttpAnswer a = exchange(port, request("GET", path, port));
    EXPECT_EQ(a.status, 200);
    EXPECT_TRUE(a.headers.value("content-type").startsWith("application/json"));
    return QJsonDocument::fromJson(a.body).object();
  }
  // A missing list reads as an empty array and gives no captions, so a misspelt or absent key
  // shows up as a failed comparison.
  static QStringList captions(const QJsonObject& o, const char* list = "alarms") {
    QStringList out;
    for (const QJsonValue& a : o[QLatin1String(list)].toArray()) out << a[u"caption"].toString();
    return out;
  }
  NamedAccess named;
};

}  // namespace

TEST_F(WebAlarmsTest, TheListHoldsTheAlarmsInThePanesOrderWithTheirFields) {
  // One alarm per state, on different faces so the captions tell them apart.
  const int a = raise("Индикатор_1", 3, 1000, 81);  // active, unacknowledged
  const int b = raise("Индикатор_2", 1, 2000, 82);
  // The event carries value 0, yet the row for b below still expects 82: an acknowledgement leaves
  // the alarm's value alone. Shelving d does the same with its 84.
  apply(b, EventKind::Acknowledge, 2500, 0, "Пётр");  // active, acknowledged
  const int c = raise("Индикатор_3", 2, 3000, 83);
  // Clearing does bring a new value: the row for c expects 7.5, not the 83 it was raised with.
  apply(c, EventKind::WithinLimit, 3500, 7.5);  // cleared, unacknowledged
  const int d = raise("Индикатор_4", 1, 4000, 84);
  // The end lies far ahead because the other times are a few seconds after the epoch; an end near
  // them would already have passed.
  apply(d, EventKind::Shelve, 4100, 0, "Пётр", 4102444800000);  // shelved until 2100
  // Cleared and then acknowledged, e needs no more attention: it is missing from the default list
  // and comes last with states=all.
  const int e = raise("Индикатор_5", 1, 5000, 85);
  apply(e, EventKind::WithinLimit, 5100, 1);
  apply(e, EventKind::Acknowledge, 5200, 0, "Пётр");  // normal again

  const QJsonObject o = getAlarms();
  // These are a, b and c. The shelved d has a row in the list but is not counted, so four rows go
  // with a count of 3.
  EXPECT_EQ(o[u"count"].toInt(), 3);           // active or not yet acknowledged
  EXPECT_EQ(o[u"unacknowledged"].toInt(), 2);  // a and c
  EXPECT_FALSE(o[u"truncated"].toBool());
  // Active alarms come first, then cleared, then shelved, whatever the priority: d has priority 1
  // and is still last. Being acknowledged does not put b below a.
  EXPECT_EQ(captions(o), (QStringList{"Индикатор_2", "Индикатор_1", "Индикатор_3", "Индикатор_4"}));
  // The banner leaves out the shelved d and runs from the latest raised to the earliest, 3000,
  // 2000, 1000, so the priorities 2, 1, 3 do not order it.
  EXPECT_EQ(captions(o, "banner"), (QStringList{"Индикатор_3", "Индикатор_2", "Индикатор_1"}));
  EXPECT_EQ(captions(getAlarms("/api/alarms?states=all")).last(), "Индикатор_5");

  struct Expected {
    int row;
    int alarm;
    const char* state;
    int priority;
    double value;
    double raised;
    // A default QJsonValue is null, which differs from the undefined value of an absent key. The
    // server must therefore send these keys with an explicit null.
    QJsonValue acknowledged, cleared;
    const char* by;
  };
  const Expected rows[] = {
      {0, b, "active-acknowledged", 1, 82, 2000, 2500, QJsonValue(), "Пётр"},
      {1, a, "active-unacknowledged", 3, 81, 1000, QJsonValue(), QJsonValue(), ""},
      {2, c, "cleared-unacknowledged", 2, 7.5, 3000, QJsonValue(), 3500, ""},
      {3, d, "shelved", 1, 84, 4000, QJsonValue(), QJsonValue(), ""},
  };
  const QJsonArray list = o[u"alarms"].toArray();
  for (const Expected& x : rows) {
    const QJsonObject r = list[x.row].toObject();
    EXPECT_EQ(r[u"alarm"].toInt(), x.alarm) << x.row;
    EXPECT_EQ(r[u"state"].toString(), x.state) << x.row;
    EXPECT_FALSE(r[u"stateText"].toString().isEmpty()) << x.row;
    EXPECT_EQ(r[u"priority"].toInt(), x.priority) << x.row;
    EXPECT_EQ(r[u"value"].toDouble(), x.value) << x.row;
    EXPECT_EQ(r[u"raised"].toDouble(), x.raised) << x.row;
    EXPECT_EQ(r[u"acknowledged"], x.acknowledged) << x.row;
    EXPECT_EQ(r[u"cleared"], x.cleared) << x.row;
    EXPECT_EQ(r[u"acknowledgedBy"].toString(), QString::fromUtf8(x.by)) << x.row;
    EXPECT_EQ(r[u"message"].toString(), "вне границ") << x.row;
    // The source is the face, as /api/pages names it.
    EXPECT_EQ(r[u"source"].toInt(), face(r[u"caption"].toString().toUtf8().constData()));
  }
  // Exact comparison works because a double holds whole numbers of this size without rounding.
  EXPECT_EQ(list[3][u"shelvedUntil"].toDouble(), 4102444800000.0);
  EXPECT_TRUE(list[0][u"shelvedUntil"].isNull());
  // Raised again after its acknowledgement, an alarm names nobody who acknowledged it.
  apply(b, EventKind::WithinLimit, 6000, 1);
  // Clearing the acknowledged b ends its first occurrence, and this event starts a second one. Its
  // row must carry neither the old acknowledgement nor the clearing time 6000.
  apply(b, EventKind::OutOfLimit, 6100, 90);
  const QJsonObject again = getAlarms()[u"alarms"].toArray()[0].toObject();
  EXPECT_EQ(again[u"alarm"].toInt(), b);
  EXPECT_EQ(again[u"acknowledgedBy"].toString(), "");
  EXPECT_TRUE(again[u"acknowledged"].isNull());
  EXPECT_TRUE(again[u"cleared"].isNull());
}

TEST_F(WebAlarmsTest, OnlyASignedInOperatorAcknowledgesAndTheJournalNamesThem) {
  const std::int64_t now = QDateTime::currentMSecsSinceEpoch();
  const int first = raise("Индикатор_1", 2, now, 81);
  const int second = raise("Индикатор_2", 2, now, 82);
  // All the refused cases but "another origin" send this header, so their status comes from the
  // fault they are named after and not from the origin check.
  const QByteArray own = "Origin: " + origin().toLatin1() + "\r\n";
  const QByteArray one = "{\"alarm\":" + QByteArray::number(first) + "}";
  struct Case {
    const char* name;
    QByteArray headers, body;
    int status;
  };
  const QByteArray asOperator = "Cookie: stendor_session=" + kOperatorToken + "\r\n";
  const QByteArray asViewer = "Cookie: stendor_session=" + kViewerToken + "\r\n";
  // A body that cannot be read as a whole alarm number, such as "1" in quotes or 0.5, is 400; a
  // whole number that names no alarm, such as 99 or -1, is 404.
  const Case cases[] = {
      {"no session", own, one, 401},
      {"an unknown session", "Cookie: stendor_session=forged\r\n" + own, one, 401},
      {"a viewer", asViewer + own, one, 403},
      {"another origin", asOperator + "Origin: http://evil.example\r\n", one, 403},
      {"not JSON", asOperator + own, "{", 400},
      {"no alarm named", asOperator + own, "{\"alarm\":\"1\"}", 400},
      {"a fraction", asOperator + own, "{\"alarm\":0.5}", 400},
      {"no such alarm", asOperator + own, "{\"alarm\":99}", 404},
      {"a negative alarm", asOperator + own, "{\"alarm\":-1}", 404},
  };
  for (const Case& c : cases) {
    const HttpAnswer a =
        exchange(port, request("POST", "/api/alarms/ack", port, c.headers, c.body));
    EXPECT_EQ(a.status, c.status) << c.name;
    // Checked after each request, so a refusal that still acknowledged the alarm would be caught
    // at its own case.
    EXPECT_EQ(host.session().alarms().alarm(first).status.state,
              alarms::State::ActiveUnacknowledged)
        << c.name;
  }
  // This request has no session either, and the answer is 405 rather than 401: the method is
  // judged before the sign-in.
  EXPECT_EQ(exchange(port, request("GET", "/api/alarms/ack", port)).status, 405);

  const QByteArray operatorHeaders = asOperator + own;
  HttpAnswer a = exchange(port, request("POST", "/api/alarms/ack", port, operatorHeaders, one));
  ASSERT_EQ(a.status, 200);
  EXPECT_EQ(QJsonDocument::fromJson(a.body)[u"acknowledged"].toInt(), 1);
  const alarms::AlarmRecord& acknowledged = host.session().alarms().alarm(first);
  EXPECT_EQ(acknowledged.status.state, alarms::State::ActiveAcknowledged);
  EXPECT_EQ(acknowledged.acknowledgedBy, "Ирина");
  EXPECT_EQ(host.session().alarms().alarm(second).status.state,
            alarms::State::ActiveUnacknowledged);
  // Each matching entry adds one. The text must start with this alarm's caption and end with the
  // name userOf gives for the operator's token.
  int journalled = 0;
  for (const auto& entry : host.journalEntries())
    journalled += entry.text.startsWith(u"Тревога Индикатор_1") &&
                  entry.text.contains(u"квитирована") &&
                  entry.text.endsWith(u", пользователь Ирина");
  EXPECT_EQ(journalled, 1);
  // Again: nothing left to acknowledge, and nothing journalled.
  a = exchange(port, request("POST", "/api/alarms/ack", port, operatorHeaders, one));
  EXPECT_EQ(QJsonDocument::fromJson(a.body)[u"acknowledged"].toInt(), 0);
  // All: the rest.
  a = exchange(port, request("POST", "/api/alarms/ack", port, operatorHeaders, "{\"all\":true}"));
  ASSERT_EQ(a.status, 200);
  // Only the second alarm is counted, since the first was acknowledged before.
  EXPECT_EQ(QJsonDocument::fromJson(a.body)[u"acknowledged"].toInt(), 1);
  EXPECT_EQ(host.session().alarms().alarm(second).acknowledgedBy, "Ирина");
  EXPECT_EQ(getAlarms()[u"unacknowledged"].toInt(), 0);
}

TEST_F(WebAlarmsTest, TransitionsArePushedGatheredWithTheWholeList) {
  Listener l(origin());
  ASSERT_TRUE(l.open(port));
  // Filters afresh on each call, because the listener's messages grow while pumpUntil runs.
  const auto alarmMessages = [&l] {
    std::vector<QJsonObject> out;
    for (const QJsonObject& m : l.messages)
      if (m[u"type"].toString() == QLatin1String("alarms")) out.push_back(m);
    return out;
  };
  // At connect: the list as it is (empty), beside the values' snapshot.
  ASSERT_TRUE(pumpUntil([&] { return !alarmMessages().empty(); }));
  EXPECT_EQ(alarmMessages().front()[u"count"].toInt(), 0);
  EXPECT_EQ(l.messages.front()[u"type"].toString(), "snapshot");

  // A burst of transitions: a message or two, the last with the state reached.
  const std::int64_t now = QDateTime::currentMSecsSinceEpoch();
  const int alarm = raise("Индикатор_1", 2, now, 81);
  // With the raise this makes 101 transitions of one alarm, with no pumping in between. The last
  // pass, i = 49, gives the time now + 100 and the value 90 + 49 = 139.
  for (int i = 0; i < 50; ++i) {
    apply(alarm, EventKind::WithinLimit, now + 2 * i + 1, 1);
    apply(alarm, EventKind::OutOfLimit, now + 2 * i + 2, 90 + i);
  }
  // More than one message is required so that the one from connecting does not count. Waiting for
  // 139 accepts an earlier message with a partial state but does not stop at it.
  ASSERT_TRUE(pumpUntil([&] {
    const auto m = alarmMessages();
    return m.size() > 1 && m.back()[u"alarms"][0][u"value"].toDouble() == 139;
  }));
  // The condition is never true, so this pumps for the full 250 ms, and its result is ignored.
  // Without it, late extra messages would escape the limit below.
  pumpUntil([] { return false; }, 250);  // anything still to come
  const auto pushed = alarmMessages();
  EXPECT_LE(pushed.size(), 3u);  // the one at connect and one or two for the burst
  // The count is of alarms, not transitions: the whole burst belongs to one.
  EXPECT_EQ(pushed.back()[u"count"].toInt(), 1);
  EXPECT_EQ(pushed.back()[u"alarms"][0][u"state"].toString(), "active-unacknowledged");
}
