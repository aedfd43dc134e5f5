#pragma once
// An operator's acknowledgement from the browser: {"alarm": N} or {"all": true}. It goes through
// runtime::applyAlarmEvent with the signed-in user's name, so it is journalled and every outlet
// hears of it as of one made in the alarm pane.

#include <QByteArray>
#include <QString>
#include <cstdint>

namespace project {
class Session;
}

namespace web {

enum class AckResult { Done, BadRequest, NoSuchAlarm };

// `acknowledged`: how many alarms changed their state (0 for one already acknowledged).
AckResult acknowledgeFromWeb(project::Session& session, const QByteArray& body, const QString& user,
                             std::int64_t nowMs, int& acknowledged);

}  // namespace web
