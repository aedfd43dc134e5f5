/*
 * Turns the values reported at component contacts into alarm events while a run is on. Starting
 * builds one monitor: for each record that counts, an entry per alarm-enabled contact with its
 * evaluator and alarm numbers, found again by the record's guid. Values arrive through a value
 * listener, and a timer polls as well when an on-delay is set; both pass what the evaluators
 * answer to applyAlarmEvent. The monitor keeps a pointer to the session and uses it when stopping,
 * so the stop must come while the session still exists.
 */
#include "runtime/contactmonitor.h"

#include <QDateTime>
#include <QTimer>
#include <memory>
#include <unordered_map>
#include <vector>

#include "alarms/levelevaluator.h"
#include "project/common.h"
#include "project/session.h"
#include "runtime/alarmevents.h"
#include "runtime/reportingwanted.h"
#include "runtime/valuerecording.h"

namespace runtime {

namespace {

constexpr int kPollMs = 50;  // how late an on-delay may run out without a new value

struct CheckedContact {
  int record = -1;
  bool operatorTwin = false;
  int contact = 0;
  alarms::LevelEvaluator evaluator;
  std::array<int, 4> alarmOfLevel = {-1, -1, -1, -1};  // by LevelEvaluator slot order
  // The value onPoll reports, since an on-delay runs out with no new value at hand.
  double lastValue = 0;
};

struct Monitor {
  project::Session* session = nullptr;
  std::vector<CheckedContact> checked;
  // Indices into `checked`, not pointers, because that vector may reallocate while checks are
  // added. One guid can have several entries, one per checked contact.
  std::unordered_map<platform::Guid, std::vector<std::size_t>> byGuid;
  // Records reported for the monitor; at the stop those nobody else wants stop reporting.
  bool reporting = false;
  int listener = 0;
  std::unique_ptr<QTimer> poll;
};

std::unique_ptr<Monitor>& currentMonitor() {
  static std::unique_ptr<Monitor> m;
  return m;
}

int slotOf(alarms::Level level) {
  // Level's values must start at 1 for this to give the slots 0 … 3 of alarmOfLevel.
  return static_cast<int>(level) - 1;
}

void applyLevelEvents(Monitor& m, CheckedContact& c, const std::vector<alarms::LevelEvent>& events,
                      double value, std::int64_t nowMs) {
  for (const alarms::LevelEvent& e : events) {
    const int alarm = c.alarmOfLevel[static_cast<std::size_t>(slotOf(e.level))];
    // A slot still at -1 belongs to a level with no limit set, for which addChecks made no alarm.
    if (alarm < 0) continue;
    alarms::AlarmEvent event;
    event.kind = e.kind;
    event.timeMs = nowMs;
    event.value = value;
    applyAlarmEvent(*m.session, alarm, event);
  }
}

// The twin whose reports count: the design twin, unless only the operator twin has settings
// (a built program keeps only its operator twins).
bool counts(const project::CCommon& common, int index) {
  const project::ComponentRecord& r = common.record(index);
  if (!r.hasLiveControl() || r.isLink || !r.contactSettings.anyActive()) return false;
  if (!r.isOperatorView) return true;
  const int twin = common.findTwin(index);
  return twin < 0 || !common.record(twin).hasLiveControl() ||
         !common.record(twin).contactSettings.anyActive();
}

void addChecks(Monitor& m, int index) {
  project::Session& session = *m.session;
  const project::ComponentRecord& r = session.common().record(index);
  for (const project::ContactSetting& s : r.contactSettings.entries()) {
    if (!s.alarm.enabled) continue;
    const project::ContactAlarmLimits& a = s.alarm;
    CheckedContact c;
    c.record = index;
    c.operatorTwin = r.isOperatorView != 0;
    c.contact = s.contact;
    alarms::LevelLimits limits;
    limits.highHigh = a.highHigh, limits.high = a.high, limits.low = a.low;
    limits.lowLow = a.lowLow, limits.deadband = a.deadband, limits.onDelayMs = a.onDelayMs;
    c.evaluator = alarms::LevelEvaluator(limits);
    // Contacts are numbered from 1 and slots from 0. The contact's name stands in for a missing
    // message, and its number for a missing name, so an unnamed contact 3 reads "контакт 3: " and
    // then the level's text.
    const QString what = a.message.isEmpty() ? r.contacts[s.contact - 1].name : a.message;
    const std::int64_t now = QDateTime::currentMSecsSinceEpoch();
    for (alarms::Level level : alarms::kLevels) {
      if (!limits.limit(level)) continue;
      const QString message =
          (what.isEmpty() ? QStringLiteral("контакт %1").arg(s.contact) : what) +
          QStringLiteral(": ") + alarms::levelText(level);
      const int alarm = session.alarms().alarmOf(index, s.contact, level, r.caption, message,
                                                 alarms::levelPriority(level, a.priority));
      c.alarmOfLevel[static_cast<std::size_t>(slotOf(level))] = alarm;
      // An alarm a run before left out of limit clears at the first value back inside.
      if (session.alarms().alarm(alarm).status.conditionActive) c.evaluator.assumeActive(level);
      const bool suppressed =
          session.alarms().alarm(alarm).status.state == alarms::State::Suppressed;
      // An event goes out only when the setting differs from the alarm's present state, so a
      // restart with unchanged settings sends none.
      if (a.suppressedByDesign != suppressed) {
        alarms::AlarmEvent event;
        event.kind =
            a.suppressedByDesign ? alarms::EventKind::Suppress : alarms::EventKind::Unsuppress;
        event.timeMs = now;
        applyAlarmEvent(session, alarm, event);
      }
    }
    // Taken before the push below, so the size is the index the new entry is about to get.
    m.byGuid[r.guid()].push_back(m.checked.size());
    m.checked.push_back(std::move(c));
  }
}

void onValue(Monitor& m, const project::ComponentRecord& r, int contact, automation::DISPID kind,
             const automation::Variant& value) {
  if (kind != 161 && kind != 162) return;  // limits are numbers; a text is no level
  const auto found = m.byGuid.find(r.guid());
  if (found == m.byGuid.end()) return;
  const double v = value.toDouble();
  const std::int64_t now = QDateTime::currentMSecsSinceEpoch();
  for (std::size_t i : found->second) {
    CheckedContact& c = m.checked[i];
    // An entry takes values only at its own contact and only from the twin it was made for.
    if (c.contact != contact || c.operatorTwin != (r.isOperatorView != 0)) continue;
    // Stored even when the value raises no event now: a level whose on-delay is still running is
    // reported later with it.
    c.lastValue = v;
    applyLevelEvents(m, c, c.evaluator.feed(v, now), v, now);
  }
}

void onPoll(Monitor& m) {
  const std::int64_t now = QDateTime::currentMSecsSinceEpoch();
  for (CheckedContact& c : m.checked)
    if (c.evaluator.pending()) applyLevelEvents(m, c, c.evaluator.poll(now), c.lastValue, now);
}

}  // namespace

void startContactMonitor(project::Session& session) {
  // Takes down the monitor of an earlier start, with its listener and report requests, so that no
  // value is evaluated by two monitors.
  stopContactMonitor();
  auto m = std::make_unique<Monitor>();
  m->session = &session;
  project::CCommon& common = session.common();
  bool delayed = false;
  for (int i = 0; i < common.recordCount(); ++i) {
    if (!counts(common, i)) continue;
    addChecks(*m, i);
    for (const project::ContactSetting& s : common.record(i).contactSettings.entries())
      delayed = delayed || (s.alarm.enabled && s.alarm.onDelayMs > 0);
    // Asked for records that are only set to record as well; these leave `checked` empty, and then
    // no listener is added below.
    wantReports(common, i, ReportWanter::ContactMonitor);
    m->reporting = true;
  }
  if (!m->reporting) return;
  // The monitor keeps its address when ownership moves to currentMonitor() below, so the lambdas
  // may hold this pointer.
  Monitor* raw = m.get();
  if (!m->checked.empty())
    m->listener = addValueListener(
        [raw](const project::ComponentRecord& r, int contact, automation::DISPID kind,
              const automation::Variant& value) { onValue(*raw, r, contact, kind, value); });
  // Without an on-delay nothing falls due between two values, so no timer is made.
  if (delayed) {
    m->poll = std::make_unique<QTimer>();
    m->poll->setInterval(kPollMs);
    QObject::connect(m->poll.get(), &QTimer::timeout, [raw] { onPoll(*raw); });
    m->poll->start();
  }
  currentMonitor() = std::move(m);
}

void stopContactMonitor() {
  std::unique_ptr<Monitor>& m = currentMonitor();
  if (!m) return;
  // The listener goes before the monitor its lambda points to; 0 means none was added.
  if (m->listener) removeValueListener(m->listener);
  releaseReports(m->session->common(), ReportWanter::ContactMonitor);
  m.reset();
}

}  // namespace runtime
