/*
 * Follows alarm events to the places where their transitions show: the journal, the listeners and
 * the banner. Two tests send events through applyAlarmEvent() with a JournalHost collecting the
 * lines, while the third applies them to the session's alarm table directly and reads the banner's
 * view of it. The host is a local object handed over by pointer, so each test that sets it must
 * reset it to nullptr before the object goes.
 */
#include <gtest/gtest.h>

#include <QStringList>

#include "project/session.h"
#include "runtime/alarmbanner.h"
#include "runtime/alarmevents.h"
#include "runtime/hostservices.h"

namespace {

// Offers no data server and no units, as the alarm path is expected to need the journal alone.
struct JournalHost : runtime::HostServices {
  automation::IDispatch* dataServer() override { return nullptr; }
  automation::IDispatch* unit(int) override { return nullptr; }
  // The level is put in front of the text, so comparing lines checks both; every alarm line must
  // also carry the one alarm code.
  void journal(int level, std::uint32_t code, const QString& text) override {
    EXPECT_EQ(code, runtime::kJournalAlarmCode);
    lines << QStringLiteral("%1 %2").arg(level).arg(text);
  }
  QStringList lines;
};

// untilMs keeps its default here; a test that shelves sets it on the returned event.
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
  // The alarm is already active and unacknowledged, so a further value out of limit is no
  // transition. The 2.6 is not taken over either: the later lines still show 2.5.
  EXPECT_FALSE(runtime::applyAlarmEvent(session, a, event(K::OutOfLimit, 11, 2.6)));
  alarms::AlarmEvent shelve = event(K::Shelve, 20, 0, QStringLiteral("иванов"));
  // The shelving ends at 100 and the next event comes at 150. That one call therefore makes two
  // transitions, the return to active and then the acknowledgement, and so two of the four lines.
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
  // The table's own log agrees with the journal: four entries, none for the repeated value.
  EXPECT_EQ(session.alarms().log().size(), 4u);
}

}  // namespace

namespace {

// A shelving that has run out ends at the timer's call without any new value: journalled, and the
// listeners hear of it; before its time nothing happens.
TEST(AlarmEventsTest, ShelvingEndsAtItsTimeWithoutANewValue) {
  JournalHost host;
  runtime::setHostServices(&host);
  project::Session session;
  std::vector<alarms::Transition> heard;
  // The listener holds references to locals of this test, so it has to be removed before they go
  // out of scope.
  const int listener = runtime::addAlarmListener(
      [&](const project::Session& s, const alarms::AlarmRecord&, const alarms::Transition& t) {
        // Compares addresses: the listener must be given this very session, not a copy.
        EXPECT_EQ(&s, &session);
        heard.push_back(t);
      });
  const int a = session.alarms().alarmOf(0, QStringLiteral("Уровень"), QStringLiteral("выше"), 2);
  using K = alarms::EventKind;
  runtime::applyAlarmEvent(session, a, event(K::OutOfLimit, 1000, 7));
  alarms::AlarmEvent shelve = event(K::Shelve, 2000, 0, QStringLiteral("иванов"));
  shelve.untilMs = 62000;
  runtime::applyAlarmEvent(session, a, shelve);
  ASSERT_EQ(heard.size(), 2u);

  // One millisecond early changes nothing, while the call at exactly 62000 ends the shelving; the
  // result is the number of shelvings ended.
  EXPECT_EQ(runtime::expireAlarmShelving(session, 61999), 0);
  EXPECT_EQ(session.alarms().alarm(a).status.state, alarms::State::Shelved);
  EXPECT_EQ(runtime::expireAlarmShelving(session, 62000), 1);
  // Shelving did not acknowledge the alarm, so it comes back as unacknowledged.
  EXPECT_EQ(session.alarms().alarm(a).status.state, alarms::State::ActiveUnacknowledged);
  ASSERT_EQ(heard.size(), 3u);
  EXPECT_EQ(heard[2].from, alarms::State::Shelved);
  EXPECT_EQ(heard[2].cause, K::TimePasses);
  EXPECT_EQ(host.lines.size(), 3);
  // The shelving has already ended, so a later call finds nothing more to end.
  EXPECT_EQ(runtime::expireAlarmShelving(session, 90000), 0);

  runtime::removeAlarmListener(listener);
  // Still a transition and journalled as the fourth line, but the removed listener's count stays
  // at three.
  runtime::applyAlarmEvent(session, a, event(K::Acknowledge, 91000));
  EXPECT_EQ(heard.size(), 3u) << "removed listeners hear nothing";
  EXPECT_EQ(host.lines.size(), 4);
  runtime::setHostServices(nullptr);
}

// The banner's lines: annunciated alarms only, newest raised first, cut at the asked number; the
// version moves with each transition and falls to 0 with an emptied table.
TEST(AlarmEventsTest, BannerLinesAreTheNewestAnnunciatedAlarms) {
  project::Session session;
  alarms::AlarmTable& table = session.alarms();
  using K = alarms::EventKind;
  // Raised at 300, 200 and 100, the first three histories come out as "новая", "снятая", "старая".
  // The other two were raised later still, yet are left out: one was acknowledged and cleared, the
  // other is shelved.
  const struct {
    const char* caption;
    std::vector<std::pair<K, std::int64_t>> events;
  } histories[] = {{"старая", {{K::OutOfLimit, 100}}},
                   {"новая", {{K::OutOfLimit, 300}}},
                   {"снятая", {{K::OutOfLimit, 200}, {K::WithinLimit, 250}}},
                   {"норма", {{K::OutOfLimit, 400}, {K::Acknowledge, 401}, {K::WithinLimit, 402}}},
                   {"отложенная", {{K::OutOfLimit, 500}, {K::Shelve, 501}}}};
  EXPECT_EQ(runtime::alarmTableVersion(table), 0u);
  for (const auto& s : histories) {
    const int a =
        table.alarmOf(table.count(), QString::fromUtf8(s.caption), QStringLiteral("m"), 3);
    for (const auto& [kind, time] : s.events) {
      alarms::AlarmEvent e = event(kind, time);
      // For the alarm shelved at 501 this means until 1501, and no later event reaches it, so it
      // is still shelved when the lines are read.
      e.untilMs = time + 1000;
      table.apply(a, e);
    }
  }
  const std::uint64_t version = runtime::alarmTableVersion(table);
  EXPECT_GT(version, 0u);
  const std::vector<automation::AlarmLine> lines = runtime::latestAlarmLines(table, 10);
  QStringList captions;
  for (const auto& l : lines) captions << l.caption;
  EXPECT_EQ(captions, (QStringList{QStringLiteral("новая"), QStringLiteral("снятая"),
                                   QStringLiteral("старая")}));
  EXPECT_EQ(lines[0].timeMs, 300);
  EXPECT_EQ(lines[0].state, QStringLiteral("active-unacknowledged"));
  EXPECT_EQ(lines[1].state, QStringLiteral("cleared-unacknowledged"));
  EXPECT_EQ(lines[0].priority, 3);
  // The limit cuts the three lines to two; zero and negative limits give an empty list.
  EXPECT_EQ(runtime::latestAlarmLines(table, 2).size(), 2u);
  EXPECT_TRUE(runtime::latestAlarmLines(table, 0).empty());
  EXPECT_TRUE(runtime::latestAlarmLines(table, -5).empty());

  // Acknowledging the first alarm is one more transition, so the version must rise above the one
  // noted before.
  table.apply(0, event(K::Acknowledge, 600));
  EXPECT_GT(runtime::alarmTableVersion(table), version);
  table.clear();
  EXPECT_EQ(runtime::alarmTableVersion(table), 0u);
}

}  // namespace
