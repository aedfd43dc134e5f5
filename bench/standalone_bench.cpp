// Standalone programs: building one from a project of 10 000 bundled components (without the fixed
// 3 s pause, which the builder takes on top), and starting a built program beside the editor
// running the same file, each a process of its own.
//
// Goals: the build ≤ 1 s; the built program's start and run ≤ the editor's on the same file.

#include <benchmark/benchmark.h>
#include <QDir>
#include <QFile>
#include <QProcess>

#include "benchenvironment.h"
#include "projectgenerator.h"
#include "standalone/builder.h"

namespace {

bench::BenchEnvironment* g_environment = nullptr;
constexpr int kComponents = 10000;

QString project() {
  const QString path = g_environment->filePath(QStringLiteral("plant.sdx"));
  if (!QFile::exists(path)) bench::writeBasicProject(path, kComponents);
  return path;
}

QString builtProgram() {
  const QString target = g_environment->filePath(QStringLiteral("plant.exe"));
  if (!QFile::exists(target))
    standalone::buildExecutable(QStringLiteral(STENDOR_EXECUTABLE), project(), 0, {});
  return target;
}

void runToTheEnd(benchmark::State& state, const QString& program, const QStringList& arguments) {
  for (auto _ : state) {
    QProcess p;
    p.start(program, arguments);
    if (!p.waitForFinished(600000) || p.exitCode() != 0) state.SkipWithError("the program failed");
  }
}

void BM_BuildFromProject(benchmark::State& state) {
  const QString file = project();
  for (auto _ : state) {
    const auto outcome =
        standalone::buildExecutable(QStringLiteral(STENDOR_EXECUTABLE), file, 0, {});
    if (outcome.result != standalone::BuildOutcome::Result::Built) state.SkipWithError("not built");
  }
}
BENCHMARK(BM_BuildFromProject)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_EditorRunsTheFile(benchmark::State& state) {
  runToTheEnd(state, QStringLiteral(STENDOR_EXECUTABLE),
              {QStringLiteral("--headless"), QStringLiteral("--run"), project(),
               QStringLiteral("--for"), QStringLiteral("0")});
}
BENCHMARK(BM_EditorRunsTheFile)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_BuiltProgramRunsItsProject(benchmark::State& state) {
  runToTheEnd(state, builtProgram(),
              {QStringLiteral("--headless"), QStringLiteral("--for"), QStringLiteral("0")});
}
BENCHMARK(BM_BuiltProgramRunsItsProject)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
  bench::BenchEnvironment environment(argc, argv, {STENDOR_SERVICES_MODULE, STENDOR_BASIC_MODULE});
  g_environment = &environment;
  // The programs register the modules of the build tree into the same home.
  QProcess::execute(QStringLiteral(STENDOR_EXECUTABLE), {QStringLiteral("--setup")});
  return bench::runBenchmarks(argc, argv);
}
