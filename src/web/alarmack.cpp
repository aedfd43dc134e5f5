/*
 * Reads the request body, gathers the indexes of the alarms it means, then applies one acknowledge
 * event, with the same time and user, to each. Parsing and range checks finish before the first
 * event, so a refused request changes no alarm and leaves the count at 0.
 */
#include "web/alarmack.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <cmath>
#include <vector>

#include "project/session.h"
#include "runtime/alarmevents.h"

namespace web {

AckResult acknowledgeFromWeb(project::Session& session, const QByteArray& body, const QString& user,
                             std::int64_t nowMs, int& acknowledged) {
  acknowledged = 0;
  QJsonParseError error;
  const QJsonDocument doc = QJsonDocument::fromJson(body, &error);
  if (error.error != QJsonParseError::NoError || !doc.isObject()) return AckResult::BadRequest;
  const QJsonObject o = doc.object();
  const alarms::AlarmTable& table = session.alarms();
  std::vector<int> chosen;
  if (o.value(u"all").toBool(false)) {
    for (int i = 0; i < table.count(); ++i) {
      const alarms::State s = table.alarm(i).status.state;
      if (s == alarms::State::ActiveUnacknowledged || s == alarms::State::ClearedUnacknowledged)
        chosen.push_back(i);
    }
  } else {
    const QJsonValue n = o.value(u"alarm");
    // A missing "alarm" is not a double, and 2.5 differs from its floor, so both are refused; 2.0
    // passes.
    if (!n.isDouble() || n.toDouble() != std::floor(n.toDouble())) return AckResult::BadRequest;
    const double index = n.toDouble();
    // Compared as a double, before the cast, because a number such as 1e12 does not fit an int.
    if (index < 0 || index >= table.count()) return AckResult::NoSuchAlarm;
    chosen.push_back(static_cast<int>(index));
  }
  alarms::AlarmEvent event;
  event.kind = alarms::EventKind::Acknowledge;
  event.timeMs = nowMs;
  event.user = user;
  for (int alarm : chosen)
    if (runtime::applyAlarmEvent(session, alarm, event)) ++acknowledged;
  return AckResult::Done;
}

}  // namespace web
