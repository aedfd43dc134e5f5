// The four levels of one input: each raised and cleared on its own, with the deadband and the
// on-delay they share; and their alarms kept apart from the component's own in the table.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "alarms/alarmtable.h"
#include "alarms/levelevaluator.h"

namespace {

using alarms::EventKind;
using alarms::Level;
using alarms::LevelEvaluator;
using alarms::LevelEvent;
using alarms::LevelLimits;

// Events as text, "+HH -H" (raised, cleared), for tables that read like the sequence.
std::string levelEventsText(const std::vector<LevelEvent>& events) {
  std::string s;
  for (const LevelEvent& e : events) {
    if (!s.empty()) s += ' ';
    s += e.kind == EventKind::OutOfLimit ? '+' : '-';
    s += alarms::levelName(e.level);
  }
  return s;
}

LevelLimits fourLevels(double deadband = 0, std::int64_t onDelayMs = 0) {
  LevelLimits l;
  l.highHigh = 90, l.high = 80, l.low = 20, l.lowLow = 10;
  l.deadband = deadband, l.onDelayMs = onDelayMs;
  return l;
}

struct LevelStep {
  std::int64_t timeMs;
  double value;  // NaN with `poll`: no value, the time passes
  const char* events;
  bool poll = false;
};

void runLevels(const char* name, const LevelLimits& limits, const std::vector<LevelStep>& steps) {
  LevelEvaluator e(limits);
  for (const LevelStep& s : steps) {
    const std::vector<LevelEvent> got = s.poll ? e.poll(s.timeMs) : e.feed(s.value, s.timeMs);
    EXPECT_EQ(levelEventsText(got), s.events)
        << name << " at " << s.timeMs << " ms, value " << s.value;
  }
}

TEST(LevelEvaluatorTest, SequencesOfValues) {
  const double nan = std::nan("");
  runLevels("levels up and down", fourLevels(),
            {{0, 50, ""},
             {1, 85, "+H"},
             {2, 95, "+HH"},
             {3, 85, "-HH"},  // high-high clears, high stays
             {4, 100, "+HH"},
             {5, 50, "-H -HH"},  // both at once: the inner level first
             {6, 5, "+LL +L"},   // both at once: the outer level first
             {7, 15, "-LL"},
             {8, 50, "-L"},
             {9, 80, ""},  // on the limit is within
             {10, 20, ""}});
  runLevels("deadband", fourLevels(2),
            {{0, 81, "+H"},
             {1, 79, ""},  // back, but not by the deadband
             {2, 78.5, ""},
             {3, 78, "-H"},
             {4, 80.5, "+H"},   // raising needs no deadband
             {5, 19, "+L -H"},  // what is raised comes before what clears
             {6, 21.9, ""},
             {7, 22, "-L"}});
  runLevels("on-delay", fourLevels(0, 100),
            {{0, 85, ""},
             {50, 86, ""},
             {99, 0, "", true},
             {100, 0, "+H", true},  // the delay ran out without a new value
             {101, 87, ""},
             {150, 50, "-H"},  // clearing has no delay
             {200, 85, ""},
             {250, 50, ""},  // a short spike raises nothing
             {400, 0, "", true},
             {500, 95, ""},
             {600, 95, "+HH +H"}});
  runLevels("NaN is beyond every level", fourLevels(),
            {{0, nan, "+HH +LL +H +L"}, {1, 50, "-H -L -HH -LL"}});
  LevelLimits highOnly;
  highOnly.high = 1;
  runLevels("levels not set raise nothing", highOnly,
            {{0, -1e9, ""}, {1, 2, "+H"}, {2, 1e9, ""}, {3, 0, "-H"}});
  runLevels("no level set", LevelLimits{}, {{0, 1e9, ""}, {1, nan, ""}});
}

// A level taken as raised (its alarm still active from an earlier run) clears at the first value
// back inside and raises again only after that.
TEST(LevelEvaluatorTest, ALevelAssumedActiveClearsAtTheFirstValueInside) {
  LevelEvaluator e(fourLevels(1));
  e.assumeActive(Level::High);
  EXPECT_TRUE(e.active(Level::High));
  EXPECT_EQ(levelEventsText(e.feed(85, 0)), "");
  EXPECT_EQ(levelEventsText(e.feed(50, 1)), "-H");
  EXPECT_EQ(levelEventsText(e.feed(85, 2)), "+H");
}

TEST(LevelEvaluatorTest, TheOuterLevelsAreOneStepMoreUrgent) {
  EXPECT_EQ(alarms::levelPriority(Level::High, 3), 3);
  EXPECT_EQ(alarms::levelPriority(Level::HighHigh, 3), 2);
  EXPECT_EQ(alarms::levelPriority(Level::LowLow, 1), 1);
  EXPECT_EQ(alarms::levelPriority(Level::Low, 9), 4);
}

// The component's own alarm (event 113) is found as before although the same record has level
// alarms made earlier; each level is an alarm of its own, found again by its key.
TEST(LevelEvaluatorTest, LevelAlarmsAreApartFromTheComponentsOwn) {
  alarms::AlarmTable table;
  const int high = table.alarmOf(7, 1, Level::High, QStringLiteral("A"), QStringLiteral("h"), 3);
  const int highHigh =
      table.alarmOf(7, 1, Level::HighHigh, QStringLiteral("A"), QStringLiteral("hh"), 2);
  const int otherContact =
      table.alarmOf(7, 2, Level::High, QStringLiteral("A"), QStringLiteral("h2"), 3);
  EXPECT_EQ(table.find(7), -1);
  const int own = table.alarmOf(7, QStringLiteral("A"), QStringLiteral("вне границ"), 2);
  EXPECT_EQ(table.count(), 4);
  EXPECT_EQ(table.find(7), own);
  EXPECT_EQ(table.alarmOf(7, QStringLiteral("A"), QStringLiteral("x"), 1), own);
  EXPECT_EQ(table.find(7, 1, Level::High), high);
  EXPECT_EQ(table.find(7, 1, Level::HighHigh), highHigh);
  EXPECT_EQ(table.find(7, 2, Level::High), otherContact);
  EXPECT_EQ(table.alarm(own).contact, 0);
  // Asked again with what the project says now: the same alarm, described anew.
  EXPECT_EQ(table.alarmOf(7, 1, Level::High, QStringLiteral("B"), QStringLiteral("new"), 9), high);
  EXPECT_EQ(table.alarm(high).caption, QStringLiteral("B"));
  EXPECT_EQ(table.alarm(high).message, QStringLiteral("new"));
  EXPECT_EQ(table.alarm(high).priority, 4);
}

}  // namespace
