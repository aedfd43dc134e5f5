/*
 * Publishes a running project's values and alarms to the broker, along with a retained state
 * topic. startPublishing builds a Publisher with a connection of its own and hooks it to the
 * state, value and alarm listeners, whose callbacks turn events into a topic and a payload. The
 * running Publisher sits in one function-level static, and a new start stops it first. Stopping
 * must remove the value and alarm listeners before the connection is destroyed, because their
 * callbacks hold a raw pointer to it.
 */
#include "mqtt/station/stationpublisher.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>
#include <cmath>
#include <memory>

#include "mqtt/brokeraddress.h"
#include "mqtt/connection.h"
#include "project/componentrecord.h"
#include "project/projectloader.h"
#include "runtime/alarmlisteners.h"
#include "runtime/hostservices.h"
#include "runtime/valuerecording.h"

namespace mqtt::station {

namespace {

constexpr int kGoodQuality = 192;

struct Publisher {
  std::unique_ptr<Connection> connection;
  QString prefix;  // "stendor/<project>/"
  int listener = 0;
  int values = 0;  // the value listener
  int alarms = 0;  // the alarm listener
};

void stopNow(std::unique_ptr<Publisher>& p);

// A program that ends while its project runs still says goodbye: a clean disconnect would
// discard the will, so "offline" is published first.
struct Current {
  std::unique_ptr<Publisher> publisher;
  ~Current() { stopNow(publisher); }
};

std::unique_ptr<Publisher>& current() {
  static Current c;
  return c.publisher;
}

// Without host services the text is dropped silently.
void journal(int level, const QString& text) {
  if (runtime::HostServices* host = runtime::hostServices())
    host->journal(level, project::kJournalErrorCode, text);
}

}  // namespace

// Replaces character for character, so different names can give the same level: "a/b" and "a_b"
// both become "a_b".
QString topicLevel(const QString& name) {
  QString level = name;
  for (QChar& c : level)
    if (c == u'/' || c == u'+' || c == u'#' || c.unicode() < 0x20) c = u'_';
  return level.isEmpty() ? QStringLiteral("_") : level;
}

namespace {

// 0 stands for "not yet" and becomes null. The Z in the format is plain text, true only because
// the time is built as UTC.
QJsonValue timeJson(qint64 utcMs) {
  if (utcMs == 0) return QJsonValue();
  return QDateTime::fromMSecsSinceEpoch(utcMs, Qt::UTC)
      .toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzzZ"));
}

}  // namespace

// Caption "Pump" with contact 3 and level "HH" gives "$alarms/Pump/3/HH"; with contact 0 it is
// just "$alarms/Pump".
QString alarmTopic(const alarms::AlarmRecord& a) {
  QString topic = QStringLiteral("$alarms/") + topicLevel(a.caption);
  if (a.contact > 0)
    topic +=
        u'/' + QString::number(a.contact) + u'/' + QString::fromLatin1(alarms::levelName(a.level));
  return topic;
}

QByteArray alarmJson(const alarms::AlarmRecord& a, const alarms::Transition& t) {
  // QJsonObject keeps its keys sorted, so the order of the inserts does not show in the output.
  QJsonObject o;
  o.insert(QStringLiteral("state"), QString::fromLatin1(alarms::stateName(t.to)));
  o.insert(QStringLiteral("from"), QString::fromLatin1(alarms::stateName(t.from)));
  o.insert(QStringLiteral("priority"), a.priority);
  o.insert(QStringLiteral("message"), a.message);
  o.insert(QStringLiteral("v"), std::isfinite(t.value) ? QJsonValue(t.value) : QJsonValue());
  o.insert(QStringLiteral("t"), timeJson(t.timeMs));
  o.insert(QStringLiteral("raised"), timeJson(a.raisedMs));
  o.insert(QStringLiteral("acknowledged"), timeJson(a.acknowledgedMs));
  o.insert(QStringLiteral("cleared"), timeJson(a.clearedMs));
  o.insert(QStringLiteral("user"), t.user);
  return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

QByteArray valueJson(const automation::Variant& value, qint64 utcMs, int quality) {
  QJsonObject o;
  switch (value.value().type()) {
    case automation::VT_BSTR:
      o.insert(QStringLiteral("v"), value.toText());
      break;
    default: {
      const double v = value.toDouble();
      // JSON has no NaN or infinity: such a value travels as null.
      o.insert(QStringLiteral("v"), std::isfinite(v) ? QJsonValue(v) : QJsonValue());
    }
  }
  // Unlike in timeJson, 0 is an ordinary time here and is written as 1970-01-01T00:00:00.000Z.
  o.insert(QStringLiteral("t"), QDateTime::fromMSecsSinceEpoch(utcMs, Qt::UTC)
                                    .toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzzZ")));
  o.insert(QStringLiteral("q"), quality);
  return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

void startPublishing(const QString& projectName) {
  // Comes first so that the old run's "offline" is published before the new connection can say
  // "online", perhaps on the same topic.
  stopPublishing();
  auto p = std::make_unique<Publisher>();
  p->prefix = QStringLiteral("stendor/") + topicLevel(projectName) + u'/';
  ConnectionSettings s;
  s.url = effectiveBrokerUrl(QString());
  s.willTopic = p->prefix + QStringLiteral("$state");
  s.willPayload = "offline";
  // Retained, so that it replaces the retained "online" for clients that subscribe after the
  // station has vanished.
  s.willRetain = true;
  p->connection = std::make_unique<Connection>(s);
  if (!p->connection->start()) {
    journal(1, QStringLiteral("Публикация станции в MQTT: %1").arg(p->connection->error()));
    return;
  }
  Connection* c = p->connection.get();
  // Copies for the callback, which outlives the local settings.
  const QString state = s.willTopic, url = s.url;
  // The network thread already runs, but state changes arrive as queued calls on this thread, so
  // none is delivered before the listener is in place.
  p->listener = c->addStateListener([c, state, url](const StateChange& change) {
    // Said again after every reconnection, since the will may have turned the retained state to
    // "offline" meanwhile.
    if (change.up) c->publish(state, "online", 1, true);
    if (change.outageBegins)
      journal(2, QStringLiteral("Публикация станции: брокер MQTT %1 недоступен: %2")
                     .arg(url, change.reason));
  });
  const QString prefix = p->prefix;
  // Values are skipped while the broker is away: at QoS 0 they would be dropped anyway, so their
  // JSON is not even built.
  p->values =
      runtime::addValueListener([c, prefix](const project::ComponentRecord& r, int contact,
                                            automation::DISPID, const automation::Variant& v) {
        // Components that report only for their contact settings are no watched ones.
        if (!c->isConnected() || !r.isDebug) return;
        const QString topic = prefix + topicLevel(r.caption) + u'/' + QString::number(contact);
        // The listener gets neither a time nor a quality, so the moment of this call and good
        // quality are sent.
        c->publish(topic, valueJson(v, QDateTime::currentMSecsSinceEpoch(), kGoodQuality), 0, true);
      });
  // Retained at QoS 1: a client that subscribes later sees every alarm's last state, and none
  // is lost to a reconnection.
  p->alarms = runtime::addAlarmListener(
      [c, prefix](project::Session&, const alarms::AlarmRecord& a, const alarms::Transition& t) {
        c->publish(prefix + alarmTopic(a), alarmJson(a, t), 1, true);
      });
  // Only a fully started publisher gets here, so stopNow can count on its connection and both
  // listener ids.
  current() = std::move(p);
}

namespace {
// Does nothing when `p` is empty, so stopping twice, or without a start, is harmless.
void stopNow(std::unique_ptr<Publisher>& p) {
  if (!p) return;
  runtime::removeValueListener(p->values);
  runtime::removeAlarmListener(p->alarms);
  // A station that stops says so itself: the broker keeps the will for those that vanish.
  p->connection->publish(p->prefix + QStringLiteral("$state"), "offline", 1, true);
  // Ends the connection and, with it, the state listener it holds.
  p.reset();
}
}  // namespace

void stopPublishing() {
  stopNow(current());
}

}  // namespace mqtt::station
