/*
 * Drives the alarm state machine and the limit evaluator with made-up times, so no test waits on a
 * clock. One test sends events straight to step() and compares the state after each; another feeds
 * values to a ConditionEvaluator and passes the events it returns on to step(); the last polls the
 * evaluator to let its on-delay run out. In the two table tests each row starts from a fresh
 * AlarmStatus, and the status after one step is the input of the next.
 */
#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "alarms/alarmstate.h"
#include "alarms/conditionevaluator.h"

namespace {

using alarms::AlarmEvent;
using alarms::AlarmStatus;
using alarms::EventKind;
using alarms::State;

using K = EventKind;
using S = State;

// One event and the state it must lead to. untilMs is 0 except for Shelve, and times need not rise
// within a row: the suppressed row goes from 1000000 back to 2.
struct Step {
  EventKind kind;
  std::int64_t timeMs;
  std::int64_t untilMs;  // with Shelve
  State expected;        // after the event
};

// Steps build on each other, so their order matters. In the row shelved until 100, time 50 leaves
// the alarm Shelved and time 100 already ends the shelving. Limit events still count while
// shelved: a return within limits at 10 shows no change at once, but makes the expiry give Normal
// instead of ActiveUnacknowledged.
struct Case {
  const char* name;
  std::vector<Step> steps;
};

// The standard's life of an alarm, one row per sequence of events, the state after each.
const Case kCases[] = {
    {"out, ack, in: normal",
     {{K::OutOfLimit, 0, 0, S::ActiveUnacknowledged},
      {K::Acknowledge, 1, 0, S::ActiveAcknowledged},
      {K::WithinLimit, 2, 0, S::Normal}}},
    {"out, in: cleared unacknowledged, then ack: normal",
     {{K::OutOfLimit, 0, 0, S::ActiveUnacknowledged},
      {K::WithinLimit, 1, 0, S::ClearedUnacknowledged},
      {K::Acknowledge, 2, 0, S::Normal}}},
    {"out again before ack: active again",
     {{K::OutOfLimit, 0, 0, S::ActiveUnacknowledged},
      {K::WithinLimit, 1, 0, S::ClearedUnacknowledged},
      {K::OutOfLimit, 2, 0, S::ActiveUnacknowledged}}},
    {"acknowledged stays acknowledged while out",
     {{K::OutOfLimit, 0, 0, S::ActiveUnacknowledged},
      {K::Acknowledge, 1, 0, S::ActiveAcknowledged},
      {K::OutOfLimit, 2, 0, S::ActiveAcknowledged}}},
    {"ack of a normal alarm changes nothing",
     {{K::Acknowledge, 0, 0, S::Normal}, {K::WithinLimit, 1, 0, S::Normal}}},
    {"shelved while active: silent, expiry brings it back unacknowledged",
     {{K::OutOfLimit, 0, 0, S::ActiveUnacknowledged},
      {K::Shelve, 1, 100, S::Shelved},
      {K::TimePasses, 50, 0, S::Shelved},
      {K::TimePasses, 100, 0, S::ActiveUnacknowledged}}},
    {"shelved, cleared while shelved: expiry gives normal",
     {{K::OutOfLimit, 0, 0, S::ActiveUnacknowledged},
      {K::Shelve, 1, 100, S::Shelved},
      {K::WithinLimit, 10, 0, S::Shelved},
      {K::TimePasses, 200, 0, S::Normal}}},
    {"shelved while normal, raised while shelved, unshelved by hand",
     {{K::Shelve, 0, 1000, S::Shelved},
      {K::OutOfLimit, 10, 0, S::Shelved},
      {K::Acknowledge, 20, 0, S::Shelved},
      {K::Unshelve, 30, 0, S::ActiveUnacknowledged}}},
    {"a shelving that ends before it begins shelves nothing",
     {{K::OutOfLimit, 10, 0, S::ActiveUnacknowledged},
      {K::Shelve, 10, 10, S::ActiveUnacknowledged}}},
    {"suppressed by design: never annunciated, no time ends it",
     {{K::Suppress, 0, 0, S::Suppressed},
      {K::OutOfLimit, 1, 0, S::Suppressed},
      {K::TimePasses, 1000000, 0, S::Suppressed},
      {K::Shelve, 2, 500, S::Suppressed},
      {K::Unshelve, 3, 0, S::Suppressed},
      {K::WithinLimit, 4, 0, S::Suppressed},
      {K::Unsuppress, 5, 0, S::Normal}}},
    {"unsuppressed while out: active unacknowledged",
     {{K::OutOfLimit, 0, 0, S::ActiveUnacknowledged},
      {K::Suppress, 1, 0, S::Suppressed},
      {K::Unsuppress, 2, 0, S::ActiveUnacknowledged}}},
    {"suppression outranks a shelving",
     {{K::Shelve, 0, 100, S::Shelved},
      {K::Suppress, 1, 0, S::Suppressed},
      {K::TimePasses, 200, 0, S::Suppressed}}},
};

TEST(AlarmStateTest, SequencesOfEventsGiveTheStandardStates) {
  for (const Case& c : kCases) {
    // The default status has to be Normal: one row begins with an acknowledgement and expects
    // Normal after it.
    AlarmStatus status;
    int n = 0;
    for (const Step& s : c.steps) {
      AlarmEvent e;
      e.kind = s.kind;
      e.timeMs = s.timeMs;
      e.untilMs = s.untilMs;
      const alarms::AlarmStep next = alarms::step(status, e);
      EXPECT_EQ(next.status.state, s.expected) << c.name << ", step " << n;
      // `changed` must agree with a comparison of the states before and after, so `status` is
      // replaced only below this check. A repeated OutOfLimit on an acknowledged alarm, for
      // example, must report no change.
      EXPECT_EQ(next.changed, next.status.state != status.state) << c.name << ", step " << n;
      status = next.status;
      ++n;
    }
    // Looks at the state a row ends in, so it bears on the row that ends Suppressed.
    EXPECT_FALSE(status.state == S::Suppressed && alarms::isAnnunciated(status.state));
  }
}

// The limits are given as low, high, deadband and on-delay in milliseconds. With 0, 10, 1, 0 the
// value 10.1 raises the alarm, 9.9 and 9.5 keep it active because they are above 10 - 1 = 9, and
// 8.9 clears it.
struct ValueCase {
  const char* name;
  alarms::ConditionLimits limits;
  std::vector<std::pair<std::int64_t, double>> values;  // time, value
  std::vector<State> expected;                          // the state after each value
};

// Values through the evaluator into the state machine (nobody acknowledges).
const ValueCase kValueCases[] = {
    {"out and in",
     {0, 10, 0, 0},
     {{0, 5}, {1, 11}, {2, 5}},
     {S::Normal, S::ActiveUnacknowledged, S::ClearedUnacknowledged}},
    {"below the low limit too", {0, 10, 0, 0}, {{0, -1}}, {S::ActiveUnacknowledged}},
    {"exactly at the limit is within", {0, 10, 0, 0}, {{0, 10}, {1, 0}}, {S::Normal, S::Normal}},
    {"deadband: dithering at the limit raises once and clears only well inside",
     {0, 10, 1, 0},
     {{0, 10.1}, {1, 9.9}, {2, 10.2}, {3, 9.5}, {4, 8.9}},
     {S::ActiveUnacknowledged, S::ActiveUnacknowledged, S::ActiveUnacknowledged,
      S::ActiveUnacknowledged, S::ClearedUnacknowledged}},
    {"on-delay: a short spike raises nothing",
     {0, 10, 0, 100},
     {{0, 11}, {50, 11}, {60, 5}, {200, 5}},
     {S::Normal, S::Normal, S::Normal, S::Normal}},
    {"on-delay: a lasting excursion raises when the delay is over",
     {0, 10, 0, 100},
     {{0, 11}, {99, 12}, {100, 11}, {150, 5}},
     {S::Normal, S::Normal, S::ActiveUnacknowledged, S::ClearedUnacknowledged}},
    {"on-delay restarts after a return",
     {0, 10, 0, 100},
     {{0, 11}, {60, 5}, {70, 11}, {140, 11}, {170, 11}},
     {S::Normal, S::Normal, S::Normal, S::Normal, S::ActiveUnacknowledged}},
    {"a value that is not a number is out of limit",
     {0, 10, 0, 0},
     {{0, std::numeric_limits<double>::quiet_NaN()}},
     {S::ActiveUnacknowledged}},
};

TEST(AlarmStateTest, ValueSequencesThroughDeadbandAndOnDelay) {
  for (const ValueCase& c : kValueCases) {
    alarms::ConditionEvaluator evaluator(c.limits);
    AlarmStatus status;
    // Stops the test on a row of unequal lengths, since expected[i] below would otherwise read
    // past the end.
    ASSERT_EQ(c.values.size(), c.expected.size()) << c.name;
    for (std::size_t i = 0; i < c.values.size(); ++i) {
      // The pairs hold time first, while feed() takes the value first. No event means the status
      // stays, and the expected state is still checked. With an on-delay of 100, the 11 at time 0
      // is cancelled by the 5 at 60; the 11 at 70 starts a new wait, so 140 is too early and 170
      // raises.
      if (auto kind = evaluator.feed(c.values[i].second, c.values[i].first)) {
        AlarmEvent e;
        e.kind = *kind;
        e.timeMs = c.values[i].first;
        e.value = c.values[i].second;
        status = alarms::step(status, e).status;
      }
      EXPECT_EQ(status.state, c.expected[i]) << c.name << ", value " << i;
    }
  }
}

// The on-delay also runs out without a new value, when the caller polls.
TEST(AlarmStateTest, OnDelayRunsOutOnPoll) {
  alarms::ConditionEvaluator evaluator({0, 10, 0, 100});
  // The value is beyond the limit of 10, but this only starts the 100 ms wait and yields no event
  // yet.
  EXPECT_FALSE(evaluator.feed(11, 0));
  EXPECT_FALSE(evaluator.poll(99));
  // The delay is over at exactly 100 ms; 99 was one short.
  EXPECT_EQ(evaluator.poll(100), EventKind::OutOfLimit);
  // The event comes once: later polls stay silent although the condition is still active.
  EXPECT_FALSE(evaluator.poll(200));
  EXPECT_TRUE(evaluator.active());
}

}  // namespace
