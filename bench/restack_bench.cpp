// Restacking N sibling windows: in place (what a load of a saved project asks), one window out of
// place, and the whole order reversed; against raising every window, as the pass used to.

#include <benchmark/benchmark.h>
#include <QApplication>
#include <algorithm>
#include <memory>
#include <vector>

#include "platform/widgets/window.h"
#include "platform/widgets/windowops.h"
#include "views/restack.h"

namespace {

enum Order { kInPlace, kOneOutOfPlace, kReversed };

struct Siblings {
  explicit Siblings(int n) {
    for (int i = 0; i < n; ++i) handles.push_back((new platform::Window(&parent))->handle());
  }
  QWidget parent;
  std::vector<platform::HWND> handles;  // creation order: bottom to top
};

std::vector<platform::HWND> wanted(const Siblings& s, Order order) {
  std::vector<platform::HWND> w = s.handles;
  if (order == kOneOutOfPlace) std::rotate(w.begin(), w.begin() + 1, w.end());
  if (order == kReversed) std::reverse(w.begin(), w.end());
  return w;
}

void BM_Restack(benchmark::State& state) {
  Siblings s(static_cast<int>(state.range(0)));
  const auto order = wanted(s, static_cast<Order>(state.range(1)));
  for (auto _ : state) {
    state.PauseTiming();
    for (platform::HWND h : s.handles) platform::widgetFromHandle(h)->raise();  // back to start
    state.ResumeTiming();
    views::restackWindows(order);
  }
  state.counters["windows"] = static_cast<double>(state.range(0));
}

void BM_RaiseEvery(benchmark::State& state) {
  Siblings s(static_cast<int>(state.range(0)));
  const auto order = wanted(s, static_cast<Order>(state.range(1)));
  for (auto _ : state)
    for (platform::HWND h : order) platform::bringWindowToTop(h);
  state.counters["windows"] = static_cast<double>(state.range(0));
}

void orders(benchmark::internal::Benchmark* b) {
  for (int n : {1000, 10000, 30000})
    for (int order : {kInPlace, kOneOutOfPlace, kReversed}) b->Args({n, order});
}

BENCHMARK(BM_Restack)->Apply(orders)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_RaiseEvery)->Apply(orders)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
