// The status bar's alarm count: its text, its mark while an active alarm is unacknowledged, and
// the blink the profile's "AlarmFlash" asks for on a new active alarm.

#include <gtest/gtest.h>

#include "app/alarmstatus.h"
#include "platform/profile.h"
#include "project/session.h"
#include "runtime/alarmevents.h"

namespace {

// Only the kind and the time are filled in; the other fields keep their defaults, as the count
// depends on neither.
alarms::AlarmEvent event(alarms::EventKind kind, std::int64_t timeMs) {
  alarms::AlarmEvent e;
  e.kind = kind;
  e.timeMs = timeMs;
  return e;
}

// The setting lives in the profile, outside any AlarmStatus, so each round writes it before making
// its status object.
void setFlash(int on) {
  platform::profile::writeInt(QString::fromLatin1(platform::profile::kSettingsSection),
                              QStringLiteral("AlarmFlash"), on);
}

}  // namespace

TEST(AlarmStatusTest, CountsMarksAndBlinksUntilAcknowledged) {
  using K = alarms::EventKind;
  // Both rounds go through the same steps and expect the same counts, marks and notices; only
  // isBlinking() differs.
  for (const int flash : {1, 0}) {
    SCOPED_TRACE(flash ? "flash" : "no flash");
    setFlash(flash);
    project::Session session;
    app::AlarmStatus status(session);
    int newAlarms = 0;
    status.onNewAlarm = [&newAlarms] { ++newAlarms; };
    EXPECT_EQ(status.text(), QStringLiteral("Тревоги: 0"));
    EXPECT_FALSE(status.isMarked());

    const int a = session.alarms().alarmOf(0, QStringLiteral("A"), QStringLiteral("m"), 1);
    const int b = session.alarms().alarmOf(1, QStringLiteral("B"), QStringLiteral("m"), 2);
    runtime::applyAlarmEvent(session, a, event(K::OutOfLimit, 1));
    // Both alarms are raised before a single refresh, so the count goes from 0 to 2 while
    // onNewAlarm is called once.
    runtime::applyAlarmEvent(session, b, event(K::OutOfLimit, 2));
    status.refresh();
    EXPECT_EQ(status.text(), QStringLiteral("Тревоги: 2, не квитировано: 2"));
    EXPECT_EQ(newAlarms, 1) << "one refresh, one notice";
    EXPECT_EQ(status.isBlinking(), flash == 1);
    EXPECT_TRUE(status.isMarked());

    runtime::applyAlarmEvent(session, a, event(K::Acknowledge, 3));
    // A is now active and acknowledged, B cleared but unacknowledged. Both still count, hence the
    // 2, but neither is active and unacknowledged at once, so the second number and the mark go.
    runtime::applyAlarmEvent(session, b, event(K::WithinLimit, 4));  // cleared, unacknowledged
    status.refresh();
    EXPECT_EQ(status.text(), QStringLiteral("Тревоги: 2"));
    EXPECT_FALSE(status.isBlinking());
    EXPECT_FALSE(status.isMarked()) << "no active alarm waits";
    EXPECT_EQ(newAlarms, 1);

    // Another session's alarms are not counted.
    project::Session other;
    const int c = other.alarms().alarmOf(0, QStringLiteral("C"), QStringLiteral("m"), 1);
    runtime::applyAlarmEvent(other, c, event(K::OutOfLimit, 5));
    status.refresh();
    // Counting the other session's alarm would give 3 here and a second notice.
    EXPECT_EQ(status.annunciated(), 2);
    EXPECT_EQ(newAlarms, 1);
  }
  // Leaves the flash on in the profile for whatever test runs next.
  setFlash(1);
}
