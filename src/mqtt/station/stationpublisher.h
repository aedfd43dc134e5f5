#pragma once
// A station that publishes itself: while the project runs with "MqttPublish" set, every contact
// value a watched component reports goes to the broker as
//   stendor/<project>/<component>/<contact number>  {"v":…,"t":"2027-01-03T14:05:09.123Z","q":192}
// retained, and stendor/<project>/$state says "online" (retained) while the station is connected
// and "offline" when it stops or vanishes (the broker's will).

#include <QByteArray>
#include <QString>

#include "automation/variant.h"

namespace mqtt::station {

// The topic level a name becomes: '/', '+', '#' and control characters are replaced by '_',
// and an empty name is "_".
QString topicLevel(const QString& name);

// The JSON of one value: a number (finite) or a text, the time in UTC with milliseconds, and the
// quality (192 good).
QByteArray valueJson(const automation::Variant& value, qint64 utcMs, int quality);

// User-interface thread: start at the run command, stop when the run ends (a second start
// restarts). `projectName` is the project file's base name.
void startPublishing(const QString& projectName);
void stopPublishing();

}  // namespace mqtt::station
