#pragma once
// The session's alarms as the browser is told of them (GET /api/alarms and the WebSocket's alarm
// messages), in the order of the alarm pane (alarms/alarmorder.h):
//   {"version": N, "count": ANNUNCIATED, "unacknowledged": M, "truncated": false,
//    "alarms": [{"alarm": 3, "source": FACE, "caption": "Давление", "message": "…",
//                "priority": 2, "state": "active-unacknowledged", "stateText": "…",
//                "value": 7.5, "raised": MS, "acknowledged": MS|null, "cleared": MS|null,
//                "acknowledgedBy": "", "shelvedUntil": MS|null}, …],
//    "banner": [{"time": MS, "priority": 2, "state": "…", "caption": "…", "message": "…"}, …]}
// "alarms" holds the alarms that are not normal (annunciated, then shelved or suppressed), or
// every alarm when asked for all, at most kMostListedAlarms; "count" (active or unacknowledged)
// and "unacknowledged" count
// the whole table. "banner" is what a banner face shows: the annunciated alarms newest raised
// first (runtime/alarmbanner.h). "source" is the source's face (-1 when it has none); times are
// UTC ms.

#include <QJsonObject>

namespace project {
class Session;
}

namespace web {

inline constexpr int kMostListedAlarms = 500;

QJsonObject alarmsJson(project::Session& session, bool everyAlarm = false);

}  // namespace web
