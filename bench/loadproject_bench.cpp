// LoadProject on generated projects, against a bare parse of the same file.

#include <benchmark/benchmark.h>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <pugixml.hpp>

#include "app/mainframe.h"
#include "benchenvironment.h"
#include "project/common.h"
#include "project/projectloader.h"
#include "project/projectstate.h"
#include "project/projectwriter.h"
#include "project/stackingorder.h"
#include "projectgenerator.h"

namespace {

bench::BenchEnvironment* g_environment = nullptr;
app::CMainFrame* g_frame = nullptr;

QString projectFile(int n) {
  const QString path = g_environment->filePath(QStringLiteral("generated-%1.sdx").arg(n));
  if (!QFile::exists(path)) bench::writeGeneratedProject(path, n);
  return path;
}

// Fastest of three parses in seconds, the one least disturbed by other work on the machine. The
// file is read before the clock starts, and the clock is read before doc is destroyed, so neither
// disk access nor freeing the tree counts.
double parseSeconds(const QString& path) {
  QFile f(path);
  f.open(QIODevice::ReadOnly);
  const QByteArray bytes = f.readAll();
  double best = 1e9;
  for (int i = 0; i < 3; ++i) {
    QElapsedTimer t;
    t.start();
    pugi::xml_document doc;
    doc.load_buffer(bytes.constData(), static_cast<size_t>(bytes.size()));
    benchmark::DoNotOptimize(doc.first_child());
    best = std::min(best, t.nsecsElapsed() / 1e9);
  }
  return best;
}

void BM_LoadProject(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const QString path = projectFile(n);
  for (auto _ : state) {
    state.PauseTiming();
    // Paused, so that tearing down the project of the previous iteration is not charged to the
    // load.
    g_frame->discardProject();
    project::projectState() = project::ProjectState{};
    state.ResumeTiming();
    project::OpenProject(*g_frame, path);
  }
  // Each component stands for three records, its two twins and a link: n = 1000 must give 3000.
  if (project::CCommon::instance().recordCount() != 3 * n)
    state.SkipWithError("not every record loaded");
  const double parse = parseSeconds(path);
  state.counters["components"] = n;
  // Time divided by iterations and by n, in seconds, printed with an SI prefix: 200 ms per
  // iteration at n = 10000 is 0.2 / 10000 s, shown as 20u.
  state.counters["per_component_us"] = benchmark::Counter(
      n, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert,
      benchmark::Counter::kIs1000);
  state.counters["parse_ms"] = parse * 1e3;
  state.SetLabel("per_component_us is the load time per component (both twins and a link)");
  g_frame->discardProject();
}
BENCHMARK(BM_LoadProject)
    ->Arg(1000)
    ->Arg(3000)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

void BM_SaveProject(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  g_frame->discardProject();
  project::projectState() = project::ProjectState{};
  const QString source = projectFile(n);
  // The load of the same project in the same run, for the goal that a save is no slower.
  QElapsedTimer load;
  load.start();
  project::OpenProject(*g_frame, source);
  // Counted in load_ms, as the load may leave work in the event queue. BM_LoadProject stops its
  // clock when OpenProject returns, so the two figures do not cover quite the same work.
  QApplication::processEvents();
  const double loadMs = load.nsecsElapsed() / 1e6;
  // The iterations write to the same path, so from the second one on the save meets an existing
  // file.
  const QString target = g_environment->filePath(QStringLiteral("saved-%1.sdx").arg(n));
  for (auto _ : state)
    if (!project::SaveProject(*g_frame, target)) state.SkipWithError("save failed");
  state.counters["components"] = n;
  state.counters["per_component_us"] = benchmark::Counter(
      n, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert,
      benchmark::Counter::kIs1000);
  state.counters["load_ms"] = loadMs;
  g_frame->discardProject();
}
// Goals: 100 000 ≤ 11 × 10 000 (linear), and each save ≤ its load_ms.
BENCHMARK(BM_SaveProject)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

void BM_ParseOnly(benchmark::State& state) {
  const QString path = projectFile(static_cast<int>(state.range(0)));
  QFile f(path);
  f.open(QIODevice::ReadOnly);
  const QByteArray bytes = f.readAll();
  for (auto _ : state) {
    // The document is created and destroyed inside the loop, so unlike parseSeconds this includes
    // freeing the tree.
    pugi::xml_document doc;
    doc.load_buffer(bytes.constData(), static_cast<size_t>(bytes.size()));
    benchmark::DoNotOptimize(doc.first_child());
  }
}
BENCHMARK(BM_ParseOnly)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  bench::BenchEnvironment environment(argc, argv, {STENDOR_SERVICES_MODULE, STENDOR_TEST_MODULE});
  g_environment = &environment;
  // Declared after the environment and so destroyed first, while the QApplication still exists;
  // g_frame is valid only until main returns.
  app::CMainFrame frame;
  if (!frame.create()) return 1;
  g_frame = &frame;
  return bench::runBenchmarks(argc, argv);
}
