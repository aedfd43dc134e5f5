// An alarm flood as the operator's screen meets it: 10 000 alarms raised within one second through
// the runtime (applyAlarmEvent: the table, the journal of the windowless host, the listeners) while
// the alarm pane and the status bar's count are shown and refresh themselves.
//
// Goals: a raise ≤ 50 µs on average; the pane's refresh of 10 000 rows ≤ 20 ms; the longest gap of
// the user-interface thread during the flood (the pane's and the count's refreshes and paints
// included) ≤ 50 ms.

#include <benchmark/benchmark.h>
#include <QDateTime>
#include <QElapsedTimer>
#include <QTableView>
#include <QTimer>
#include <algorithm>

#include "app/alarmstatus.h"
#include "app/host.h"
#include "benchenvironment.h"
#include "panes/alarmview.h"
#include "project/session.h"
#include "runtime/alarmevents.h"

namespace {

app::Host* g_host = nullptr;
constexpr int kAlarms = 10000;

alarms::AlarmEvent outOfLimit(double value) {
  alarms::AlarmEvent e;
  e.kind = alarms::EventKind::OutOfLimit;
  e.timeMs = QDateTime::currentMSecsSinceEpoch();
  e.value = value;
  return e;
}

void raise(project::Session& session, int source) {
  const int a = session.alarms().alarmOf(source, QStringLiteral("Источник %1").arg(source),
                                         QStringLiteral("вне границ"), 1 + source % 4);
  runtime::applyAlarmEvent(session, a, outOfLimit(source));
}

void BM_AlarmFlood(benchmark::State& state) {
  project::Session& session = g_host->session();
  double raiseUs = 0, longestRaiseUs = 0, longestGapMs = 0;
  int refreshes = 0;
  for (auto _ : state) {
    session.alarms().clear();
    panes::CAlarmView pane(session);
    pane.resize(1000, 400);
    pane.show();
    app::AlarmStatus status(session);
    status.show();
    QApplication::processEvents();
    const int refreshesBefore = pane.model().refreshCount();

    // 10 alarms every millisecond, on the event loop, so the refreshes and paints run between.
    int raised = 0;
    qint64 raiseNs = 0, longestNs = 0, lastTick = 0;
    QElapsedTimer clock;
    QEventLoop loop;
    QTimer pacer;
    pacer.setTimerType(Qt::PreciseTimer);
    pacer.setInterval(1);
    QObject::connect(&pacer, &QTimer::timeout, [&] {
      const qint64 now = clock.nsecsElapsed();
      longestGapMs = std::max(longestGapMs, (now - lastTick) / 1e6);
      lastTick = now;
      const int due = std::min(kAlarms, static_cast<int>(now / 100000) + 10);  // 10 per 1 ms
      for (; raised < due; ++raised) {
        QElapsedTimer one;
        one.start();
        raise(session, raised);
        const qint64 ns = one.nsecsElapsed();
        raiseNs += ns;
        longestNs = std::max(longestNs, ns);
      }
      if (raised == kAlarms && !pane.model().isRefreshPending()) loop.quit();
    });
    longestGapMs = 0;
    clock.start();
    pacer.start();
    loop.exec();
    pacer.stop();
    raiseUs = raiseNs / 1e3 / kAlarms;
    longestRaiseUs = longestNs / 1e3;
    refreshes = pane.model().refreshCount() - refreshesBefore;
    if (pane.model().rowCount() != kAlarms) state.SkipWithError("the pane lost alarms");
    if (status.activeUnacknowledged() != kAlarms) state.SkipWithError("the count is wrong");
    state.counters["flood_ms"] = clock.elapsed();
  }
  state.counters["raise_us"] = raiseUs;
  state.counters["raise_max_us"] = longestRaiseUs;
  state.counters["longest_gap_ms"] = longestGapMs;
  state.counters["refreshes"] = refreshes;
}
BENCHMARK(BM_AlarmFlood)->Unit(benchmark::kMillisecond)->Iterations(3);

// One refresh of a pane over 10 000 alarms after one of them changed (filter and sort), and the
// view's paint that follows.
void BM_AlarmPaneRefresh(benchmark::State& state) {
  project::Session& session = g_host->session();
  session.alarms().clear();
  for (int i = 0; i < kAlarms; ++i) raise(session, i);
  panes::CAlarmView pane(session);
  pane.resize(1000, 400);
  pane.show();
  QApplication::processEvents();
  int i = 0;
  for (auto _ : state) {
    alarms::AlarmEvent e;
    e.kind =
        (i / kAlarms) % 2 == 0 ? alarms::EventKind::Acknowledge : alarms::EventKind::OutOfLimit;
    e.timeMs = QDateTime::currentMSecsSinceEpoch();
    session.alarms().apply(i++ % kAlarms, e);
    pane.model().refresh();
    pane.table()->viewport()->repaint();
  }
}
BENCHMARK(BM_AlarmPaneRefresh)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  bench::BenchEnvironment environment(argc, argv, {STENDOR_SERVICES_MODULE});
  app::Host host;
  if (!host.create()) return 1;
  g_host = &host;
  return bench::runBenchmarks(argc, argv);
}
