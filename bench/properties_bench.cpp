// The panes at the speed a user and a running project ask of them: showing the properties of a
// component with 100 own properties (the list and the grid; goal ≤ 30 ms), and a watch pane of
// 200 components each reporting 1 000 values a second (the pane's share of the user-interface
// thread per second of traffic; goal ≤ 10 %).

#include <benchmark/benchmark.h>
#include <QTreeWidget>
#include <ctime>
#include <memory>

#include "automation/standarddispids.h"
#include "benchenvironment.h"
#include "panes/propertieswnd.h"
#include "panes/propertygrid/propertygrid.h"
#include "panes/watcharrays.h"
#include "panes/watchview.h"
#include "project/common.h"
#include "project/libraryentry.h"
#include "project/session.h"
#include "runtime/componentevents.h"
#include "runtime/watchhook.h"
#include "views/childframe.h"
#include "views/stendor2view.h"
#include "views/stendor2viewoperate.h"

namespace {

project::LibraryEntry entryOf(const char* progId, const char* clsid) {
  project::LibraryEntry e;
  e.inOperate = e.inDesign = true;
  e.progId = QString::fromLatin1(progId);
  e.clsid = *platform::Guid::parse(QString::fromLatin1(clsid));
  return e;
}

void BM_ShowHundredProperties(benchmark::State& state) {
  project::ScopedSession session;
  views::CChildFrame frame(session.session());
  frame.showInterface(true);
  const int record = frame.operate()->placeComponent(
      entryOf("QOV.Wide.1", "{7A0B5E12-3C2D-4E6F-8A9B-0C1D2E3F4A5C}"), {10, 10});
  project::CCommon& common = session.session().common();
  common.selectOnly(record);
  panes::CPropertiesWnd pane(session.session(), [&frame] { return &frame; });
  pane.resize(300, 700);
  pane.show();
  for (auto _ : state) {
    pane.reset();
    pane.refresh(record);
    QApplication::processEvents();  // the grid drawn
  }
  state.counters["rows"] = pane.grid().itemCount();
  common.clear();
}
BENCHMARK(BM_ShowHundredProperties)->Unit(benchmark::kMillisecond);

// The time this thread has run, so that other processes on a busy machine do not count.
std::int64_t threadCpuNs() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return std::int64_t{t.tv_sec} * 1'000'000'000 + t.tv_nsec;
}

// One iteration is one second of traffic: 200 watched selectors × 1 000 values, the refresh ticks
// of that second (one per 50 ms) and their repaints. The shares are of the thread's CPU time.
void BM_WatchTrafficSecond(benchmark::State& state) {
  constexpr int kComponents = 200, kValuesPerSecond = 1000,
                kTicks = 1000 / panes::kRefreshIntervalMs;
  project::ScopedSession session;
  project::CCommon& common = session.session().common();
  views::CChildFrame frame(session.session());
  panes::CWatchView watch(session.session());
  watch.resize(300, 600);
  watch.show();
  panes::registerWatchEvents();
  runtime::setWatchRefresh([&watch](int r) { watch.scheduleRefresh(r); });
  std::vector<int> designs;
  for (int i = 0; i < kComponents; ++i) {
    const int op = frame.operate()->placeComponent(
        entryOf("QOV.Selector.1", "{5A1C0001-7D3E-4B8A-9C21-0F5E3A6B7C01}"), {10, 10 + i});
    const int design = common.recordCount() - 1;
    watch.add(design, op);
    designs.push_back(design);
  }
  watch.tree()->expandAll();
  std::int64_t eventNs = 0, drawNs = 0;
  for (auto _ : state) {
    for (int tick = 0; tick < kTicks; ++tick) {
      std::int64_t t = threadCpuNs();
      for (int v = 0; v < kValuesPerSecond / kTicks; ++v)
        for (int d : designs) {
          automation::Variant args[3] = {automation::Variant::i4(0), automation::Variant::i4(1),
                                         automation::Variant::r4(float(v))};
          runtime::dispatchComponentEvent(*frame.design(), d, 161, args);
        }
      eventNs += threadCpuNs() - t;
      t = threadCpuNs();
      watch.flushRefreshes();
      QApplication::processEvents();
      drawNs += threadCpuNs() - t;
    }
  }
  runtime::setWatchRefresh({});
  const double seconds = static_cast<double>(state.iterations());
  // The events are the runtime's (the values stored in the contact slots) with the pane's note
  // of the record; the ticks are the pane's alone.
  state.counters["events_percent"] = 100.0 * static_cast<double>(eventNs) / 1e9 / seconds;
  state.counters["ticks_percent"] = 100.0 * static_cast<double>(drawNs) / 1e9 / seconds;
  common.clear();
}
BENCHMARK(BM_WatchTrafficSecond)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
  bench::BenchEnvironment environment(argc, argv, {STENDOR_BASIC_MODULE, STENDOR_WIDE_MODULE});
  return bench::runBenchmarks(argc, argv);
}
