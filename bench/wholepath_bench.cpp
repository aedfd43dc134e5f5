// The whole path a user waits for: opening a project (the load, the stacking pass and the posted
// work) and closing it, with the bundled basic components (both twins, one page, N links). In the
// same run: the bare parse of the file and a Qt floor (as many plain child widgets, a face on
// every operator twin's), so ratios are read from one machine state.
//
// Goals: open+close of 100 000 ≤ 11 × that of 10 000; per component ≤ 2.5 × the Qt floor;
// memory ≤ 8 KB per component (peak RSS growth of the open). The same for projects of empty pages.

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <unistd.h>
#include <QApplication>
#include <QDir>
#include <QDoubleSpinBox>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <cstring>
#include <pugixml.hpp>

#include "app/host.h"
#include "benchenvironment.h"
#include "childpeak.h"
#include "project/common.h"
#include "project/pagerecord.h"
#include "project/projectloader.h"
#include "project/projectstate.h"
#include "projectgenerator.h"

namespace {

bench::BenchEnvironment* g_environment = nullptr;
app::Host* g_host = nullptr;

QString projectFile(int n) {
  const QString path = g_environment->filePath(QStringLiteral("basic-%1.sdx").arg(n));
  if (!QFile::exists(path)) bench::writeBasicProject(path, n);
  return path;
}

// A field of /proc/self/status in KiB (VmRSS: resident now, VmHWM: the peak since the last reset).
double statusKiB(const char* field) {
  QFile f(QStringLiteral("/proc/self/status"));
  if (!f.open(QIODevice::ReadOnly)) return 0;
  const QByteArray prefix = QByteArray(field) + ':';
  for (const QByteArray& line : f.readAll().split('\n'))
    if (line.startsWith(prefix))
      return line.mid(prefix.size()).trimmed().split(' ').value(0).toDouble();
  return 0;
}

// Starts a fresh peak: what earlier runs freed goes back to the system (or it would be reused
// unseen), then the kernel's high-water mark is set to what is resident now.
double startPeak() {
  malloc_trim(0);
  QFile f(QStringLiteral("/proc/self/clear_refs"));
  if (f.open(QIODevice::WriteOnly)) f.write("5");
  return statusKiB("VmRSS");
}

double secondsOf(const std::function<void()>& work) {
  QElapsedTimer t;
  t.start();
  work();
  return static_cast<double>(t.nsecsElapsed()) / 1e9;
}

// The best of three, against the noise of a shared machine.
double bestOf3(const std::function<void()>& work) {
  double best = 1e9;
  for (int i = 0; i < 3; ++i) best = std::min(best, secondsOf(work));
  return best;
}

double parseSeconds(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return 0;
  const QByteArray bytes = f.readAll();
  return bestOf3([&] {
    pugi::xml_document doc;
    doc.load_buffer(bytes.constData(), static_cast<size_t>(bytes.size()));
    benchmark::DoNotOptimize(doc.first_child());
  });
}

// Both twins as plain widgets in one parent, the operator twins with the faces the basic
// components build, then everything deleted.
double qtFloorSeconds(int n) {
  return bestOf3([n] {
    auto* page = new QWidget;
    for (int i = 0; i < n; ++i) {
      auto* design = new QWidget(page);
      design->setGeometry(i % 50 * 100, i / 50 * 80, 62, 52);
      auto* operatorTwin = new QWidget(page);
      operatorTwin->setGeometry(i % 50 * 130, i / 50 * 40, 120, 26);
      QWidget* face = i % 2 == 0 ? static_cast<QWidget*>(new QDoubleSpinBox(operatorTwin))
                                 : new QLabel(operatorTwin);
      face->setGeometry(0, 0, 120, 26);
    }
    QCoreApplication::sendPostedEvents();
    delete page;
  });
}

void openProject(const QString& path) {
  project::OpenProject(*g_host, path);
  // The posted work of the load: stacking, contacts, page checks.
  QCoreApplication::sendPostedEvents();
  QCoreApplication::processEvents();
}

// The peak resident memory of `stendor --headless --dump FILE` in KiB (its output dropped), or -1
// when it did not run to a clean end. The program starts in a home of its own, as a user's first
// start does: every bundled module registered, not only the ones this benchmark loads.
double dumpPeakKiB(const QString& path, const QString& home) {
  const QByteArray file = path.toLocal8Bit();
  const char* argv[] = {STENDOR_EXECUTABLE, "--headless", "--dump", file.constData(), nullptr};
  std::vector<QByteArray> variables;
  for (char** v = environ; *v; ++v)
    if (std::strncmp(*v, "STENDOR_HOME=", 13) != 0) variables.emplace_back(*v);
  variables.push_back("STENDOR_HOME=" + home.toLocal8Bit());
  std::vector<char*> envp;
  for (QByteArray& v : variables) envp.push_back(v.data());
  envp.push_back(nullptr);
  // The child's peak starts from this process's (exec takes over the high-water mark of the
  // memory it leaves): start it from what is resident now, and refuse a figure that is not above.
  const double parentKiB = startPeak();
  const double peak = bench::childPeakKiB(argv, envp.data());
  return peak > parentKiB ? peak : -1;
}

// What a user's script pays per component for the dump of a large project: the growth of the
// process's peak between a small and a large project. Goal: ≤ 8 KiB per component. It runs first,
// while this process is still small (see dumpPeakKiB).
void BM_DumpPeak(benchmark::State& state) {
  constexpr int kSmall = 3000, kLarge = 30000;
  const QString small = projectFile(kSmall), large = projectFile(kLarge);
  const QString home = g_environment->filePath(QStringLiteral("dump-home"));
  QDir().mkpath(home);
  double perComponent = 0, smallPeak = 0, largePeak = 0;
  for (auto _ : state) {
    smallPeak = dumpPeakKiB(small, home);
    largePeak = dumpPeakKiB(large, home);
    if (smallPeak < 0 || largePeak < 0) {
      state.SkipWithError("a dump failed, or its peak was under this process's");
      return;
    }
    perComponent = (largePeak - smallPeak) / (kLarge - kSmall);
  }
  state.counters["peak_small_MiB"] = smallPeak / 1024;
  state.counters["peak_large_MiB"] = largePeak / 1024;
  state.counters["dump_KiB_per_comp"] = perComponent;
}
BENCHMARK(BM_DumpPeak)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_OpenAndClose(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const QString path = projectFile(n);
  double open = 0, close = 0, growth = 0;
  bool complete = true;
  for (auto _ : state) {
    project::projectState() = project::ProjectState{};
    const double before = startPeak();
    open += secondsOf([&] { openProject(path); });
    growth = std::max(growth, statusKiB("VmHWM") - before);
    complete = complete && project::CCommon::instance().recordCount() == 3 * n;
    close += secondsOf([] { g_host->discardProject(); });
  }
  if (!complete) state.SkipWithError("not every record loaded");
  const double iterations = static_cast<double>(state.iterations());
  const double floor = qtFloorSeconds(n);
  const double total = (open + close) / iterations;
  state.counters["components"] = n;
  state.counters["open_ms"] = open / iterations * 1e3;
  state.counters["close_ms"] = close / iterations * 1e3;
  state.counters["us_per_comp"] = total / n * 1e6;
  state.counters["parse_ms"] = parseSeconds(path) * 1e3;
  state.counters["qt_floor_ms"] = floor * 1e3;
  state.counters["x_qt_floor"] = total / floor;
  // The peak of the open over what was resident before it, as a process opening the file sees.
  state.counters["rss_KiB_per_comp"] = growth / n;
}
BENCHMARK(BM_OpenAndClose)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);

// Projects of many empty pages, opened and closed as the headless modes do. Goal: linear (50 000
// pages ≤ 5.5 × the time of 10 000), and a page costs no more than a component above.
void BM_OpenAndClosePages(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const QString path = bench::pagesProject(g_environment->filePath(QStringLiteral(".")), n);
  double open = 0, close = 0;
  bool complete = true;
  for (auto _ : state) {
    project::projectState() = project::ProjectState{};
    open += secondsOf([&] { openProject(path); });
    complete = complete && static_cast<int>(project::pageTable().size()) == n;
    close += secondsOf([] { g_host->discardProject(); });
  }
  if (!complete) state.SkipWithError("not every page loaded");
  const double iterations = static_cast<double>(state.iterations());
  state.counters["pages"] = n;
  state.counters["open_ms"] = open / iterations * 1e3;
  state.counters["close_ms"] = close / iterations * 1e3;
  state.counters["us_per_page"] = (open + close) / iterations / n * 1e6;
}
BENCHMARK(BM_OpenAndClosePages)
    ->Arg(10000)
    ->Arg(20000)
    ->Arg(50000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);

}  // namespace

int main(int argc, char** argv) {
  bench::BenchEnvironment environment(argc, argv, {STENDOR_SERVICES_MODULE, STENDOR_BASIC_MODULE});
  g_environment = &environment;
  app::Host host;
  if (!host.create()) return 1;
  g_host = &host;
  return bench::runBenchmarks(argc, argv);
}
