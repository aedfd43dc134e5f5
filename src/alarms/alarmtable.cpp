/*
 * Keeps the alarm records and turns events into logged transitions. alarmOf finds or appends a
 * record and returns its index; apply runs the state machine on that record, stamps its times and
 * logs the change, and expireShelving sends shelved alarms through the same path. An index stays
 * valid until clear, but a reference to a record may not outlast the next alarmOf, since appending
 * can move the vector's storage.
 */
#include "alarms/alarmtable.h"

#include <algorithm>

namespace alarms {

int AlarmTable::find(int sourceRecord) const {
  return find(sourceRecord, 0, Level::None);
}

int AlarmTable::find(int sourceRecord, int contact, Level level) const {
  for (int i = 0; i < count(); ++i) {
    const AlarmRecord& a = m_alarms[static_cast<std::size_t>(i)];
    if (a.sourceRecord == sourceRecord && a.contact == contact && a.level == level) return i;
  }
  return -1;
}

int AlarmTable::alarmOf(int sourceRecord, int contact, Level level, const QString& caption,
                        const QString& message, int priority) {
  if (const int found = find(sourceRecord, contact, level); found >= 0) {
    AlarmRecord& a = m_alarms[static_cast<std::size_t>(found)];
    a.caption = caption, a.message = message;
    a.priority = std::clamp(priority, 1, kLowestPriority);
    return found;
  }
  AlarmRecord r;
  r.sourceRecord = sourceRecord, r.contact = contact, r.level = level;
  r.caption = caption, r.message = message;
  r.priority = std::clamp(priority, 1, kLowestPriority);
  m_alarms.push_back(std::move(r));
  return count() - 1;
}

int AlarmTable::alarmOf(int sourceRecord, const QString& caption, const QString& message,
                        int priority) {
  // A record found here keeps its caption, message and priority, whereas the overload with contact
  // and level refreshes them.
  if (const int found = find(sourceRecord); found >= 0) return found;
  AlarmRecord r;
  r.sourceRecord = sourceRecord;
  r.caption = caption;
  r.message = message;
  r.priority = std::clamp(priority, 1, kLowestPriority);
  m_alarms.push_back(std::move(r));
  return count() - 1;
}

std::optional<Transition> AlarmTable::apply(int alarm, const AlarmEvent& event) {
  if (!isValidIndex(alarm)) return std::nullopt;
  AlarmRecord& r = m_alarms[static_cast<std::size_t>(alarm)];
  const AlarmStep s = step(r.status, event);
  const State from = r.status.state;
  // Stored even when the state stays the same, because the condition or the end of a shelving may
  // have changed; `from` is copied first, as r refers to the stored record.
  r.status = s.status;
  if (!s.changed) return std::nullopt;
  const bool valued = event.kind == EventKind::OutOfLimit || event.kind == EventKind::WithinLimit;
  if (valued) r.value = event.value;
  r.changedMs = event.timeMs;
  // This also covers a shelving or suppression that ends while out of limit: the alarm counts as
  // raised anew at that moment, so an older acknowledgement no longer applies to it.
  if (s.status.state == State::ActiveUnacknowledged) r.raisedMs = event.timeMs;
  if (event.kind == EventKind::WithinLimit) r.clearedMs = event.timeMs;
  if (event.kind == EventKind::Acknowledge) {
    r.acknowledgedMs = event.timeMs;
    r.acknowledgedBy = event.user;
  }
  Transition t{m_nextSequence++, alarm,      event.timeMs, from,
               s.status.state,   event.kind, r.value,      event.user};
  if (m_log.size() >= kLogLimit) m_log.pop_front();
  m_log.push_back(t);
  return t;
}

std::vector<Transition> AlarmTable::expireShelving(std::int64_t nowMs) {
  std::vector<Transition> ended;
  AlarmEvent passes;
  passes.kind = EventKind::TimePasses;
  passes.timeMs = nowMs;
  for (int i = 0; i < count(); ++i)
    if (m_alarms[static_cast<std::size_t>(i)].status.state == State::Shelved)
      if (auto t = apply(i, passes)) ended.push_back(*t);
  return ended;
}

void AlarmTable::clear() {
  // m_nextSequence is left running, so sequence numbers are not reused after a clear, while alarm
  // indices start again from 0.
  m_alarms.clear();
  m_log.clear();
}

}  // namespace alarms
