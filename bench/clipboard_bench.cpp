// Copy, paste, merge and autosave on generated projects, each beside the load or save it is
// measured against in the same run. Goals: copying 1 000 components with their links ≤ 100 ms;
// pasting them ≤ load_ms of the same count; merging 10 000 ≤ 1.5 × load_ms; autosave ≤ save_ms.

#include <benchmark/benchmark.h>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>

#include "app/mainframe.h"
#include "benchenvironment.h"
#include "project/autosave.h"
#include "project/clipboard.h"
#include "project/common.h"
#include "project/guidrenewal.h"
#include "project/merge.h"
#include "project/pagerecord.h"
#include "project/projectloader.h"
#include "project/projectstate.h"
#include "project/projectwriter.h"
#include "project/session.h"
#include "projectgenerator.h"

namespace {

bench::BenchEnvironment* g_environment = nullptr;
app::CMainFrame* g_frame = nullptr;

// The file is generated on the first request for a size and reused for the rest of the run, so a
// benchmark must save elsewhere.
QString projectFile(int n) {
  const QString path = g_environment->filePath(QStringLiteral("generated-%1.sdx").arg(n));
  if (!QFile::exists(path)) bench::writeGeneratedProject(path, n);
  return path;
}

// The project state is process-wide, so besides dropping the frame's project it is set back to a
// default-constructed one, and nothing in it carries over.
void discard() {
  g_frame->discardProject();
  project::projectState() = project::ProjectState{};
}

// Opens the project afresh; returns the time it took in milliseconds.
double openMs(int n) {
  // The previous project is dropped before the clock starts, so its size does not colour the
  // result.
  discard();
  QElapsedTimer t;
  t.start();
  project::OpenProject(*g_frame, projectFile(n));
  // Events queued by the opening are handled before the clock is read; the paste does the same,
  // which keeps the two times comparable.
  QApplication::processEvents();
  return t.nsecsElapsed() / 1e6;
}

// Every design twin of the table selected.
void selectDesignTwins() {
  project::CCommon& common = project::CCommon::instance();
  common.clearSelection();
  for (int i = 0; i < common.recordCount(); ++i) {
    const project::ComponentRecord& r = common.record(i);
    if (!r.isLink && !r.isOperatorView && r.hasLiveControl()) common.select(i);
  }
}

void BM_CopyComponents(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  openMs(n);
  selectDesignTwins();
  QByteArray document;
  // The selection stays as it was, so each pass copies the same components, and the byte count
  // below is that of the last copy.
  for (auto _ : state)
    if (!project::CopySelection(g_frame->session().common(), g_frame->workingFolder(), &document)) {
      state.SkipWithError("copy failed");
      break;
    }
  state.counters["components"] = n;
  state.counters["bytes"] = document.size();
  discard();
}
BENCHMARK(BM_CopyComponents)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(5);

// Into a fresh page, as the load it is compared with starts from an empty project.
void BM_PasteComponents(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const double loadMs = openMs(n);
  selectDesignTwins();
  // Copied once, before the loop: each pass discards the project the selection lives in, and the
  // paste needs only the clipboard file in the working folder.
  project::CopySelection(g_frame->session().common(), g_frame->workingFolder());
  for (auto _ : state) {
    state.PauseTiming();
    discard();
    g_frame->newPage();
    // front() needs a page in the table, so the target can be built only after newPage().
    const project::PasteTarget target{project::pageTable().front().frame, false, std::nullopt};
    state.ResumeTiming();
    project::PasteClipboardFile(*g_frame, g_frame->workingFolder(), target);
    QApplication::processEvents();
    // A generated component accounts for three records, so 1 000 components must come back as 3
    // 000; a paste that lost some would look fast.
    if (project::CCommon::instance().recordCount() != 3 * n) {
      state.SkipWithError("not every record pasted");
      break;
    }
  }
  state.counters["components"] = n;
  state.counters["load_ms"] = loadMs;
  discard();
}
BENCHMARK(BM_PasteComponents)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(3);

// The renewal alone, the part of a paste that creates nothing.
void BM_RenewClipboard(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  openMs(n);
  selectDesignTwins();
  project::CopySelection(g_frame->session().common(), g_frame->workingFolder());
  const QString file = g_frame->workingFolder() + QLatin1String(project::kClipboardFileName);
  // Both paths name the clipboard file, so a pass renews what the one before it left there.
  for (auto _ : state)
    if (!project::RenewClipboardGuids(*g_frame, file, file)) {
      state.SkipWithError("renewal failed");
      break;
    }
  state.counters["components"] = n;
  discard();
}
BENCHMARK(BM_RenewClipboard)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_MergeProject(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const double loadMs = openMs(n);
  for (auto _ : state) {
    state.PauseTiming();
    // Each pass merges into a fresh project of 10 components, or the table would grow from pass to
    // pass.
    openMs(10);
    state.ResumeTiming();
    if (!project::MergeProjectFile(*g_frame, projectFile(n), g_frame->workingFolder())) {
      state.SkipWithError("merge failed");
      break;
    }
  }
  // Only the last pass is left to count: 3 × (10 000 + 10) = 30 030 records.
  if (project::CCommon::instance().recordCount() != 3 * (n + 10))
    state.SkipWithError("not every record merged");
  state.counters["components"] = n;
  state.counters["load_ms"] = loadMs;
  discard();
}
BENCHMARK(BM_MergeProject)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_Autosave(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  openMs(n);
  const QString saved = g_environment->filePath(QStringLiteral("saved-%1.sdx").arg(n));
  QElapsedTimer save;
  save.start();
  project::SaveProject(*g_frame, saved);
  const double saveMs = save.nsecsElapsed() / 1e6;
  for (auto _ : state)
    if (project::Autosave(*g_frame, g_frame->configFolder()) != project::AutosaveOutcome::Saved) {
      state.SkipWithError("autosave failed");
      break;
    }
  state.counters["components"] = n;
  state.counters["save_ms"] = saveMs;
  discard();
}
BENCHMARK(BM_Autosave)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
  bench::BenchEnvironment environment(argc, argv, {STENDOR_SERVICES_MODULE, STENDOR_TEST_MODULE});
  g_environment = &environment;
  // The environment owns the application object, so it is built before the frame and destroyed
  // after it.
  app::CMainFrame frame;
  if (!frame.create()) return 1;
  // The folders a fresh home lacks until the setup fills them.
  QDir().mkpath(frame.workingFolder());
  QDir().mkpath(frame.configFolder());
  g_frame = &frame;
  return bench::runBenchmarks(argc, argv);
}
