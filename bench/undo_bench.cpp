// Undo steps on a project of 10 000 components, beside a save of the same project measured in the
// same run. Goals: a step (the edit, its undo and its redo) costs what it touches: moving one
// block ≤ 1 ms, deleting one component with its links and getting it back ≤ 5 % of save_ms; a
// merge undone costs no more than the merge (merge_ms), redone about as much as the merge.

#include <benchmark/benchmark.h>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>

#include "app/mainframe.h"
#include "benchenvironment.h"
#include "project/common.h"
#include "project/projectloader.h"
#include "project/projectstate.h"
#include "project/projectwriter.h"
#include "project/session.h"
#include "projectgenerator.h"
#include "views/childframe.h"
#include "views/stendor2view.h"

namespace {

bench::BenchEnvironment* g_environment = nullptr;
app::CMainFrame* g_frame = nullptr;

// Opens the generated project afresh; returns a design twin near the middle of the table.
int openProject(int n) {
  g_frame->discardProject();
  project::projectState() = project::ProjectState{};
  const QString path = g_environment->filePath(QStringLiteral("undo-%1.sdx").arg(n));
  if (!QFile::exists(path)) bench::writeGeneratedProject(path, n);
  project::OpenProject(*g_frame, path);
  QApplication::processEvents();
  const project::CCommon& common = g_frame->session().common();
  for (int i = common.recordCount() / 2; i < common.recordCount(); ++i) {
    const project::ComponentRecord& r = common.record(i);
    if (!r.isLink && !r.isOperatorView && r.hasLiveControl()) return i;
  }
  return -1;
}

double saveMs() {
  QElapsedTimer t;
  t.start();
  project::SaveProject(*g_frame, g_environment->filePath(QStringLiteral("undo-saved.sdx")));
  return t.nsecsElapsed() / 1e6;
}

void BM_MoveOneBlockUndoRedo(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const int block = openProject(n);
  views::CChildFrame* page = g_frame->activePage();
  if (block < 0 || !page) return state.SkipWithError("no block");
  page->showInterface(false);
  project::CCommon& common = g_frame->session().common();
  common.selectOnly(block);
  const double save = saveMs();
  for (auto _ : state) {
    page->design()->keyPressed(Qt::Key_Left, Qt::NoModifier);
    g_frame->undoEdit();
    g_frame->redoEdit();
  }
  state.counters["components"] = n;
  state.counters["save_ms"] = save;
}
BENCHMARK(BM_MoveOneBlockUndoRedo)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_DeleteOneComponentUndoRedo(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const int block = openProject(n);
  views::CChildFrame* page = g_frame->activePage();
  if (block < 0 || !page) return state.SkipWithError("no block");
  page->showInterface(false);
  project::CCommon& common = g_frame->session().common();
  const double save = saveMs();
  for (auto _ : state) {
    common.selectOnly(block);
    page->design()->keyPressed(Qt::Key_Delete, Qt::NoModifier);
    g_frame->undoEdit();  // back where it stood, with its links
    g_frame->redoEdit();
    g_frame->undoEdit();
  }
  if (!common.record(block).hasLiveControl()) state.SkipWithError("not restored");
  state.counters["components"] = n;
  state.counters["save_ms"] = save;
}
BENCHMARK(BM_DeleteOneComponentUndoRedo)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(5);

// 2 000 components merged into 10 000: undoing takes them off the end and closes their page,
// redoing loads the renewed file again.
void BM_MergeUndoRedo(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0)), merged = static_cast<int>(state.range(1));
  if (openProject(n) < 0) return state.SkipWithError("no project");
  const QString other = g_environment->filePath(QStringLiteral("undo-merged-%1.sdx").arg(merged));
  if (!QFile::exists(other)) bench::writeGeneratedProject(other, merged);
  const double save = saveMs();
  QElapsedTimer t;
  t.start();
  if (!g_frame->mergeProjectFile(other)) return state.SkipWithError("not merged");
  const double merge = t.nsecsElapsed() / 1e6;
  const int records = g_frame->session().common().recordCount();
  double undoMs = 0, redoMs = 0;
  for (auto _ : state) {
    t.restart();
    g_frame->undoEdit();
    undoMs += t.nsecsElapsed() / 1e6;
    t.restart();
    g_frame->redoEdit();
    redoMs += t.nsecsElapsed() / 1e6;
  }
  if (g_frame->session().common().recordCount() != records) state.SkipWithError("not redone");
  state.counters["components"] = n;
  state.counters["merged"] = merged;
  state.counters["save_ms"] = save;
  state.counters["merge_ms"] = merge;
  state.counters["undo_ms"] = undoMs / static_cast<double>(state.iterations());
  state.counters["redo_ms"] = redoMs / static_cast<double>(state.iterations());
}
BENCHMARK(BM_MergeUndoRedo)->Args({10000, 2000})->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
  bench::BenchEnvironment environment(argc, argv, {STENDOR_SERVICES_MODULE, STENDOR_TEST_MODULE});
  g_environment = &environment;
  app::CMainFrame frame;
  if (!frame.create()) return 1;
  QDir().mkpath(frame.workingFolder());
  QDir().mkpath(frame.configFolder());
  g_frame = &frame;
  return bench::runBenchmarks(argc, argv);
}
