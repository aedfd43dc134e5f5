/*
 * Checks that the alarm table keeps one alarm per source, records times, value and user, ends
 * shelvings on time and bounds its log. Each test builds its own table, gets an alarm's number
 * from alarmOf() and sends events through apply(), whose result is set only when the state
 * changed. The outcome is then read back through alarm() and log().
 */
#include <gtest/gtest.h>

#include "alarms/alarmtable.h"

namespace {

using alarms::AlarmEvent;
using alarms::AlarmTable;
using alarms::EventKind;
using alarms::State;

// untilMs keeps its default here, so a Shelve event needs it set afterwards.
AlarmEvent event(EventKind kind, std::int64_t timeMs, double value = 0, QString user = {}) {
  AlarmEvent e;
  e.kind = kind;
  e.timeMs = timeMs;
  e.value = value;
  e.user = std::move(user);
  return e;
}

// One alarm per source, its times, value and the user who acknowledged, and a transition logged
// only when the state changes.
TEST(AlarmTableTest, RecordsTimesValuesAndUsers) {
  AlarmTable table;
  const int a = table.alarmOf(7, QStringLiteral("Допуск_1"), QStringLiteral("вне границ"), 9);
  // Source 7 is known already, so the same number comes back and the new texts and priority are
  // ignored, as the checks below confirm.
  EXPECT_EQ(table.alarmOf(7, QStringLiteral("другое"), QStringLiteral("другое"), 1), a);
  const int b = table.alarmOf(8, QStringLiteral("Допуск_2"), QStringLiteral("вне"), 0);
  EXPECT_NE(a, b);
  // Priorities are held within 1 to 4: the 9 given above becomes 4, and the 0 becomes 1.
  EXPECT_EQ(table.alarm(a).priority, 4);
  EXPECT_EQ(table.alarm(b).priority, 1);
  EXPECT_EQ(table.alarm(a).caption, QStringLiteral("Допуск_1"));

  EXPECT_FALSE(table.apply(a, event(EventKind::WithinLimit, 5, 1.0)));  // normal already
  ASSERT_TRUE(table.apply(a, event(EventKind::OutOfLimit, 10, 12.5)));
  EXPECT_FALSE(table.apply(a, event(EventKind::OutOfLimit, 11, 13.0)));
  const auto ack = table.apply(a, event(EventKind::Acknowledge, 20, 0, QStringLiteral("оператор")));
  ASSERT_TRUE(ack);
  EXPECT_EQ(ack->from, State::ActiveUnacknowledged);
  EXPECT_EQ(ack->to, State::ActiveAcknowledged);
  EXPECT_EQ(ack->user, QStringLiteral("оператор"));
  ASSERT_TRUE(table.apply(a, event(EventKind::WithinLimit, 30, 9.0)));
  // Numbers that name no alarm, too high or negative, must yield no transition.
  EXPECT_FALSE(table.apply(99, event(EventKind::OutOfLimit, 40)));
  EXPECT_FALSE(table.apply(-1, event(EventKind::OutOfLimit, 40)));

  const alarms::AlarmRecord& r = table.alarm(a);
  EXPECT_EQ(r.status.state, State::Normal);
  EXPECT_EQ(r.raisedMs, 10);
  EXPECT_EQ(r.acknowledgedMs, 20);
  EXPECT_EQ(r.acknowledgedBy, QStringLiteral("оператор"));
  EXPECT_EQ(r.clearedMs, 30);
  EXPECT_EQ(r.value, 9.0);
  // Five events reached this alarm, but those at 5 and 11 changed no state, leaving the ones at
  // 10, 20 and 30.
  ASSERT_EQ(table.log().size(), 3u);
  EXPECT_EQ(table.log()[0].value, 12.5);
  EXPECT_EQ(table.log()[0].timeMs, 10);
  EXPECT_LT(table.log()[0].sequence, table.log()[2].sequence);
  EXPECT_EQ(table.alarm(b).status.state, State::Normal);
}

// Shelving ends by itself at its time, and only the alarms whose time has come.
TEST(AlarmTableTest, ShelvingExpiresAtItsTime) {
  AlarmTable table;
  const int a = table.alarmOf(1, QStringLiteral("A"), {}, 2);
  const int b = table.alarmOf(2, QStringLiteral("B"), {}, 2);
  table.apply(a, event(EventKind::OutOfLimit, 0, 1));
  table.apply(b, event(EventKind::OutOfLimit, 0, 1));
  AlarmEvent shelveA = event(EventKind::Shelve, 1);
  shelveA.untilMs = 100;
  AlarmEvent shelveB = event(EventKind::Shelve, 1);
  shelveB.untilMs = 1000;
  table.apply(a, shelveA);
  table.apply(b, shelveB);
  EXPECT_TRUE(table.expireShelving(99).empty());
  // The end time itself counts as expired: 99 ended nothing, while 100 ends the first shelving and
  // leaves the one until 1000.
  const auto ended = table.expireShelving(100);
  ASSERT_EQ(ended.size(), 1u);
  EXPECT_EQ(ended[0].alarm, a);
  EXPECT_EQ(table.alarm(a).status.state, State::ActiveUnacknowledged);
  EXPECT_EQ(table.alarm(b).status.state, State::Shelved);
}

// The log keeps the newest transitions only.
TEST(AlarmTableTest, LogIsBounded) {
  AlarmTable table;
  const int a = table.alarmOf(1, QStringLiteral("A"), {}, 2);
  // Even steps raise and odd steps clear, so each event changes the state and is logged. Ten more
  // than the limit push out times 0 to 9, which leaves 10 at the front.
  const std::size_t transitions = AlarmTable::kLogLimit + 10;
  for (std::size_t i = 0; i < transitions; ++i)
    table.apply(a, event(i % 2 ? EventKind::WithinLimit : EventKind::OutOfLimit,
                         static_cast<std::int64_t>(i)));
  ASSERT_EQ(table.log().size(), AlarmTable::kLogLimit);
  EXPECT_EQ(table.log().back().timeMs, static_cast<std::int64_t>(transitions - 1));
  EXPECT_EQ(table.log().front().timeMs, 10);
}

}  // namespace
