#pragma once
// MQTT topic names and filters: '+' stands for one level, '#' (last) for any number of levels,
// and a topic beginning with '$' is matched by no wildcard in its first level.

#include <QString>
#include <QStringView>

namespace mqtt {

// A filter to subscribe to: not empty, '+' and '#' alone in their level, '#' only last.
bool isValidFilter(QStringView filter);
// A topic to publish to: not empty and without wildcards.
bool isValidTopic(QStringView topic);
// Whether `topic` (a valid topic) falls under `filter` (a valid filter).
bool topicMatches(QStringView filter, QStringView topic);
// A topic as one journal line shows it: control characters become '?', and a topic longer than
// `maxChars` is cut there with "…" (a topic comes from whoever publishes).
QString printableTopic(QStringView topic, qsizetype maxChars = 200);

}  // namespace mqtt
