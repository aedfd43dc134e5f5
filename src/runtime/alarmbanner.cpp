// Event 110: a component asks for the latest alarms, passing the table version it last showed;
// the lines are written only when the table has changed since, so a banner that asks a few times a
// second costs a comparison while nothing happens.

#include "runtime/alarmbanner.h"

#include <algorithm>

#include "project/session.h"
#include "runtime/componentevents.h"
#include "runtime/eventhandlers.h"

namespace runtime {

std::uint64_t alarmTableVersion(const alarms::AlarmTable& table) {
  // The log's sequence numbers never repeat, also across an emptied table, whose version is 0.
  return table.log().empty() ? 0 : table.log().back().sequence;
}

std::vector<automation::AlarmLine> latestAlarmLines(const alarms::AlarmTable& table, int most) {
  std::vector<int> shown;
  for (int i = 0; i < table.count(); ++i)
    if (alarms::isAnnunciated(table.alarm(i).status.state)) shown.push_back(i);
  const auto newer = [&table](int a, int b) {
    const std::int64_t ta = table.alarm(a).raisedMs, tb = table.alarm(b).raisedMs;
    return ta != tb ? ta > tb : a > b;
  };
  const std::size_t n = std::min(shown.size(), static_cast<std::size_t>(std::max(0, most)));
  std::partial_sort(shown.begin(), shown.begin() + static_cast<std::ptrdiff_t>(n), shown.end(),
                    newer);
  std::vector<automation::AlarmLine> lines;
  lines.reserve(n);
  for (std::size_t k = 0; k < n; ++k) {
    const alarms::AlarmRecord& a = table.alarm(shown[k]);
    lines.push_back({a.raisedMs, a.priority, QString::fromLatin1(alarms::stateName(a.status.state)),
                     a.caption, a.message});
  }
  return lines;
}

void registerAlarmBannerHandlers() {
  registerEventHandler(
      automation::kAlarmLinesEvent, automation::kAlarmLinesEvent, [](ComponentEvent& e) {
        if (e.args.size() < 3) return;
        const alarms::AlarmTable& table = e.session().alarms();
        const std::uint64_t version = alarmTableVersion(table);
        const auto shown = static_cast<std::uint64_t>(e.args[1].toInt64());
        if (shown == version) return;
        const int most = std::clamp(e.i4(0), 0, automation::kMostAlarmLines);
        writeOut(e.args[2], automation::Variant::text(
                                automation::encodeAlarmLines(latestAlarmLines(table, most))));
        writeOut(e.args[1], automation::Variant::i8(static_cast<std::int64_t>(version)));
      });
}

}  // namespace runtime
