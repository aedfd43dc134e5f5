#include <gtest/gtest.h>

#include <QStringList>

#include "project/session.h"
#include "runtime/alarmevents.h"
#include "runtime/hostservices.h"

namespace {

struct JournalHost : runtime::HostServices {
  automation::IDispatch* dataServer() override { return nullptr; }
  automation::IDispatch* unit(int) override { return nullptr; }
  void journal(int level, std::uint32_t code, const QString& text) override {
    EXPECT_EQ(code, runtime::kJournalAlarmCode);
    lines << QStringLiteral("%1 %2").arg(level).arg(text);
  }
  QStringList lines;
};

alarms::AlarmEvent event(alarms::EventKind kind, std::int64_t timeMs, double value = 0,
                         QString user = {}) {
  alarms::AlarmEvent e;
  e.kind = kind;
  e.timeMs = timeMs;
  e.value = value;
  e.user = std::move(user);
  return e;
}

// Every transition is one journal line, the shelving's end included (found at the next event),
// with the user who acknowledged, as information (the system's own problems stay apart).
TEST(AlarmEventsTest, EachTransitionIsJournalledOnce) {
  JournalHost host;
  runtime::setHostServices(&host);
  project::Session session;
  const int a = session.alarms().alarmOf(0, QStringLiteral("Давление"), QStringLiteral("вне"), 1);
  using K = alarms::EventKind;
  EXPECT_TRUE(runtime::applyAlarmEvent(session, a, event(K::OutOfLimit, 10, 2.5)));
  EXPECT_FALSE(runtime::applyAlarmEvent(session, a, event(K::OutOfLimit, 11, 2.6)));
  alarms::AlarmEvent shelve = event(K::Shelve, 20, 0, QStringLiteral("иванов"));
  shelve.untilMs = 100;
  EXPECT_TRUE(runtime::applyAlarmEvent(session, a, shelve));
  EXPECT_TRUE(runtime::applyAlarmEvent(session, a,
                                       event(K::Acknowledge, 150, 0, QStringLiteral("петров"))));
  runtime::setHostServices(nullptr);
  EXPECT_EQ(host.lines,
            (QStringList{
                QStringLiteral("4 Тревога Давление (приоритет 1): вне — активна, не квитирована, "
                               "значение 2.5"),
                QStringLiteral("4 Тревога Давление (приоритет 1): вне — отложена, значение 2.5, "
                               "пользователь иванов"),
                QStringLiteral("4 Тревога Давление (приоритет 1): вне — активна, не квитирована, "
                               "значение 2.5"),
                QStringLiteral("4 Тревога Давление (приоритет 1): вне — активна, квитирована, "
                               "значение 2.5, пользователь петров"),
            }));
  EXPECT_EQ(session.alarms().log().size(), 4u);
}

}  // namespace
