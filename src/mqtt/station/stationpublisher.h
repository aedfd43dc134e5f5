#pragma once
// A station that publishes itself: while the project runs with "MqttPublish" set, every contact
// value a watched component reports goes to the broker as
//   stendor/<project>/<component>/<contact number>  {"v":…,"t":"2027-01-03T14:05:09.123Z","q":192}
// retained; every alarm transition as
//   stendor/<project>/$alarms/<component>            (the component's own alarm)
//   stendor/<project>/$alarms/<component>/<contact>/<level>   (a limit of an input: HH, H, L, LL)
//   {"state":"active-unacknowledged","from":"normal","priority":2,"message":"…","v":0.52,
//    "t":…,"raised":…,"acknowledged":…,"cleared":…,"user":""}
// retained; and stendor/<project>/$state says "online" (retained) while the station is connected
// and "offline" when it stops or vanishes (the broker's will).

#include <QByteArray>
#include <QString>

#include "alarms/alarmtable.h"
#include "automation/variant.h"

namespace mqtt::station {

// The topic level a name becomes: '/', '+', '#' and control characters are replaced by '_',
// and an empty name is "_".
QString topicLevel(const QString& name);

// The JSON of one value: a number (finite) or a text, the time in UTC with milliseconds, and the
// quality (192 good).
QByteArray valueJson(const automation::Variant& value, qint64 utcMs, int quality);

// The topic of an alarm below "stendor/<project>/" and its JSON (times in UTC, null when not yet).
QString alarmTopic(const alarms::AlarmRecord& alarm);
QByteArray alarmJson(const alarms::AlarmRecord& alarm, const alarms::Transition& transition);

// User-interface thread: start at the run command, stop when the run ends (a second start
// restarts). `projectName` is the project file's base name.
void startPublishing(const QString& projectName);
void stopPublishing();

}  // namespace mqtt::station
