#include "runtime/alarmlisteners.h"

#include <utility>
#include <vector>

namespace runtime {
namespace {

struct AlarmListenerTable {
  std::vector<std::pair<int, AlarmListener>> entries;
  int lastId = 0;
};

AlarmListenerTable& alarmListenerTable() {
  static AlarmListenerTable l;
  return l;
}

}  // namespace

int addAlarmListener(AlarmListener listener) {
  AlarmListenerTable& l = alarmListenerTable();
  l.entries.emplace_back(++l.lastId, std::move(listener));
  return l.lastId;
}

void removeAlarmListener(int id) {
  std::erase_if(alarmListenerTable().entries,
                [id](const auto& entry) { return entry.first == id; });
}

void notifyAlarmTransition(project::Session& session, const alarms::AlarmRecord& alarm,
                           const alarms::Transition& transition) {
  // By index, on a copy of each: a listener may add or remove listeners while it is told.
  const auto& entries = alarmListenerTable().entries;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const AlarmListener listener = entries[i].second;
    listener(session, alarm, transition);
  }
}

}  // namespace runtime
