#pragma once
// The alarms of one session: records appended only and named by index (one per source), and a
// bounded log of their transitions. A list model (the alarm pane) reads rows by index and the
// log's sequence numbers tell it what changed; outlets (journal, history, broker) take each
// transition `apply` returns.

#include <QString>
#include <cstdint>
#include <deque>
#include <optional>
#include <vector>

#include "alarms/alarmstate.h"
#include "alarms/levelevaluator.h"

namespace alarms {

struct AlarmRecord {
  int sourceRecord = -1;  // the component record that raises it
  // 0: the component's own alarm (event 113); else the input contact whose limit it watches,
  // and which of its levels.
  int contact = 0;
  Level level = Level::None;
  QString caption;  // the source's caption
  QString message;
  int priority = 2;  // 1 (highest) … 4
  AlarmStatus status;
  double value = 0;  // at the last transition
  std::int64_t raisedMs = 0, acknowledgedMs = 0, clearedMs = 0, changedMs = 0;
  QString acknowledgedBy;
};

struct Transition {
  std::uint64_t sequence = 0;
  int alarm = -1;
  std::int64_t timeMs = 0;
  State from = State::Normal, to = State::Normal;
  EventKind cause = EventKind::TimePasses;
  double value = 0;
  QString user;
};

class AlarmTable {
 public:
  static constexpr std::size_t kLogLimit = 10000;
  static constexpr int kLowestPriority = 4;

  int count() const { return static_cast<int>(m_alarms.size()); }
  bool isValidIndex(int i) const { return i >= 0 && i < count(); }
  const AlarmRecord& alarm(int i) const { return m_alarms[static_cast<std::size_t>(i)]; }

  // The alarm of this source record, made with this caption, message and priority (clamped to
  // 1 … 4) the first time.
  int alarmOf(int sourceRecord, const QString& caption, const QString& message, int priority);
  int find(int sourceRecord) const;
  // The alarm of one level of a source's input contact, made the first time; a later call gives
  // it the caption, message and priority it is asked with (the project may have changed them).
  int alarmOf(int sourceRecord, int contact, Level level, const QString& caption,
              const QString& message, int priority);
  int find(int sourceRecord, int contact, Level level) const;

  // Applies the event; answers the transition when the state changed (also appended to the log).
  std::optional<Transition> apply(int alarm, const AlarmEvent& event);
  // Ends the shelving that has run out at `nowMs`; answers the transitions.
  std::vector<Transition> expireShelving(std::int64_t nowMs);

  // The newest transitions, oldest first; at most kLogLimit.
  const std::deque<Transition>& log() const { return m_log; }
  void clear();

 private:
  std::vector<AlarmRecord> m_alarms;
  std::deque<Transition> m_log;
  std::uint64_t m_nextSequence = 1;
};

}  // namespace alarms
