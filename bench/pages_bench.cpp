// Opening projects of many empty pages in a shown main window: the cost of a page frame and its
// tab must not grow with the number of pages already there.

#include <benchmark/benchmark.h>
#include <QApplication>
#include <QFile>
#include <QTemporaryDir>

#include "app/mainframe.h"
#include "automation/classregistry.h"
#include "platform/registrystore.h"
#include "platform/runmode.h"
#include "project/pagerecord.h"
#include "project/projectloader.h"
#include "project/projectstate.h"
#include "projectgenerator.h"

namespace {

QTemporaryDir* g_home = nullptr;
app::CMainFrame* g_frame = nullptr;

void BM_OpenEmptyPages(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const QString path = bench::pagesProject(g_home->path(), n);
  for (auto _ : state) {
    state.PauseTiming();
    g_frame->discardProject();
    project::projectState() = project::ProjectState{};
    QApplication::processEvents();
    state.ResumeTiming();
    project::OpenProject(*g_frame, path);
    QApplication::processEvents();  // the page area lays its tabs out and shows the last page
  }
  if (static_cast<int>(project::pageTable().size()) != n) state.SkipWithError("pages missing");
  state.counters["pages"] = n;
  state.counters["per_page_us"] = benchmark::Counter(
      n, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert,
      benchmark::Counter::kIs1000);
  state.SetLabel("goal: 1000 pages <= 1 s, 10x the pages <= 11x the time");
  g_frame->discardProject();
}
BENCHMARK(BM_OpenEmptyPages)
    ->Arg(100)
    ->Arg(1000)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

// Closing such a project: every page frame, its tab and its page record go.
void BM_DiscardEmptyPages(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const QString path = bench::pagesProject(g_home->path(), n);
  for (auto _ : state) {
    state.PauseTiming();
    project::projectState() = project::ProjectState{};
    project::OpenProject(*g_frame, path);
    QApplication::processEvents();
    state.ResumeTiming();
    g_frame->discardProject();
    QApplication::processEvents();
  }
  if (!project::pageTable().empty()) state.SkipWithError("pages left");
  state.counters["per_page_us"] = benchmark::Counter(
      n, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert,
      benchmark::Counter::kIs1000);
}
BENCHMARK(BM_DiscardEmptyPages)
    ->Arg(1000)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QTemporaryDir home;
  g_home = &home;
  qputenv("STENDOR_HOME", home.path().toUtf8());
  if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR"))
    qputenv("XDG_RUNTIME_DIR", home.path().toUtf8());
  platform::registry::resetCache();
  // Not headless: pages get their tabs and the main window is shown, as on a desktop.
  platform::setHeadless(false);
  QApplication app(argc, argv);
  automation::classes::registerModule(QStringLiteral(STENDOR_SERVICES_MODULE));
  app::CMainFrame frame;
  if (!frame.create()) return 1;
  frame.resize(1400, 900);
  frame.show();
  QApplication::processEvents();
  g_frame = &frame;
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
