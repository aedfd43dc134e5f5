/*
 * Builds the alarm list, its totals and the banner lines as one JSON object from the session's
 * alarm table. One pass over the table takes the totals, then a filtered ordering yields the
 * indexes that are turned into objects one by one. The banner is gathered separately from the same
 * table, so neither the filter nor the cap on the list affects it.
 */
#include "web/alarmsjson.h"

#include <QJsonArray>
#include <cmath>

#include "alarms/alarmorder.h"
#include "project/common.h"
#include "project/session.h"
#include "runtime/alarmbanner.h"
#include "web/pagesjson.h"

namespace web {

namespace {

// Zero or less means the time is not set and becomes null. JSON numbers are doubles, which hold
// millisecond times exactly up to 2^53.
QJsonValue timeOrNull(std::int64_t ms) {
  return ms > 0 ? QJsonValue(static_cast<double>(ms)) : QJsonValue();
}

QJsonObject alarmJson(project::Session& session, int index) {
  const alarms::AlarmRecord& a = session.alarms().alarm(index);
  const project::CCommon& common = session.common();
  // The index is checked before the record is fetched, so an alarm without a valid source record
  // gives -1.
  const int source = common.isValidIndex(a.sourceRecord)
                         ? operatorRecordOf(common, common.record(a.sourceRecord))
                         : -1;
  const alarms::State s = a.status.state;
  // An acknowledgement counts only for the current raise: raised at 2000 and acknowledged at 1500
  // belongs to an earlier one and is sent as null. The test above zero keeps an alarm with both
  // times 0 from passing. The cleared time below is compared with the raise in the same way.
  const bool acknowledged = a.acknowledgedMs >= a.raisedMs && a.acknowledgedMs > 0;
  // JSON has no NaN or infinity, so a value that is not finite is sent as null.
  return QJsonObject{
      {QStringLiteral("alarm"), index},
      {QStringLiteral("source"), source},
      {QStringLiteral("caption"), a.caption},
      {QStringLiteral("message"), a.message},
      {QStringLiteral("priority"), a.priority},
      {QStringLiteral("state"), QString::fromLatin1(alarms::stateName(s))},
      {QStringLiteral("stateText"), alarms::stateText(s)},
      {QStringLiteral("value"), std::isfinite(a.value) ? QJsonValue(a.value) : QJsonValue()},
      {QStringLiteral("raised"), timeOrNull(a.raisedMs)},
      {QStringLiteral("acknowledged"), acknowledged ? timeOrNull(a.acknowledgedMs) : QJsonValue()},
      {QStringLiteral("cleared"),
       a.clearedMs >= a.raisedMs ? timeOrNull(a.clearedMs) : QJsonValue()},
      {QStringLiteral("acknowledgedBy"), alarms::acknowledgedByNow(a)},
      {QStringLiteral("shelvedUntil"),
       s == alarms::State::Shelved ? timeOrNull(a.status.shelvedUntilMs) : QJsonValue()},
  };
}

}  // namespace

QJsonObject alarmsJson(project::Session& session, bool everyAlarm) {
  const alarms::AlarmTable& table = session.alarms();
  int shown = 0, unacknowledged = 0;
  for (int i = 0; i < table.count(); ++i) {
    const alarms::State s = table.alarm(i).status.state;
    shown += alarms::isAnnunciated(s);
    unacknowledged +=
        s == alarms::State::ActiveUnacknowledged || s == alarms::State::ClearedUnacknowledged;
  }
  // The order holds table indexes, not positions in the list, so "alarm" in each object is the
  // number an acknowledgement must send back.
  const std::vector<int> order = alarms::orderedAlarms(table, [everyAlarm](const auto& a) {
    return everyAlarm || a.status.state != alarms::State::Normal;
  });
  QJsonArray list;
  // With 620 matching alarms the first 500 in order are listed and "truncated" is true; with
  // exactly 500 it is false.
  const std::size_t listed = std::min(order.size(), static_cast<std::size_t>(kMostListedAlarms));
  for (std::size_t k = 0; k < listed; ++k) list.append(alarmJson(session, order[k]));
  QJsonArray banner;
  for (const automation::AlarmLine& line :
       runtime::latestAlarmLines(table, automation::kMostAlarmLines))
    banner.append(QJsonObject{{QStringLiteral("time"), static_cast<double>(line.timeMs)},
                              {QStringLiteral("priority"), line.priority},
                              {QStringLiteral("state"), line.state},
                              {QStringLiteral("caption"), line.caption},
                              {QStringLiteral("message"), line.message}});
  return QJsonObject{
      {QStringLiteral("version"), static_cast<double>(runtime::alarmTableVersion(table))},
      {QStringLiteral("count"), shown},
      {QStringLiteral("unacknowledged"), unacknowledged},
      {QStringLiteral("truncated"), listed < order.size()},
      {QStringLiteral("alarms"), list},
      {QStringLiteral("banner"), banner},
  };
}

}  // namespace web
