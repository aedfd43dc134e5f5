// Values through a chain of linked components: each hop is one delivery to the partner (a direct
// RefreshData call between components of the base), against virtual calls measured in the same
// run: one the compiler may see through (it then inlines the call behind a check of the type),
// and one it cannot. Goal: a hop costs at most 30 virtual calls of the second kind.

#include <benchmark/benchmark.h>
#include <memory>

#include "automation/classregistry.h"
#include "automation/standarddispids.h"
#include "benchenvironment.h"
#include "component_base/bushost.h"
#include "component_base/qovbasicole.h"
#include "opaquesink.h"

using namespace automation;

namespace {

testsupport::BusHost* g_host = nullptr;
std::vector<int> g_chain;
constexpr int kChainLength = 200;  // hops stay below the delivery depth bound

component_base::CQovBasicOle* component(int i) {
  return dynamic_cast<component_base::CQovBasicOle*>(platform::targetFromHandle(g_host->window(i)));
}

void BM_RefreshDataHop(benchmark::State& state) {
  component_base::CQovBasicOle* first = component(g_chain.front());
  const QString name = QStringLiteral("U1");
  std::int32_t value = 0;
  for (auto _ : state) first->SendContactValue(2, name, ++value, component_base::BUS_INT);
  const int hops = kChainLength - 1;
  state.SetItemsProcessed(state.iterations() * hops);
  state.counters["ns_per_hop"] =
      benchmark::Counter(static_cast<double>(state.iterations() * hops),
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  if (getIntProperty(g_host->dispatch(g_chain.back()), 3) != value)
    state.SkipWithError("value lost");
}
BENCHMARK(BM_RefreshDataHop);

// One RefreshData through Invoke, as a caller that is not a component of the base pays it: the
// arguments packed as variants, the member looked up by dispid.
void BM_RefreshDataInvoke(benchmark::State& state) {
  IDispatch* last = g_host->dispatch(g_chain.back());
  Variant args[5] = {Variant::ui4(1), Variant::ui4(3), Variant::text(QStringLiteral("U1")),
                     Variant::i4(0), Variant::i4(component_base::BUS_INT)};
  std::int32_t value = 0;
  for (auto _ : state) {
    args[3].setI4(++value);
    benchmark::DoNotOptimize(last->invoke(dispid::RefreshData, InvokeKind::Method, args, nullptr));
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RefreshDataInvoke);

// Closing n components at once, as closing a project does: linear in n (each component clears its
// own entry of the module-wide window list, whatever the list's length).
void BM_CloseComponents(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    auto host = std::make_unique<testsupport::BusHost>();
    for (int i = 0; i < n; ++i) host->create("QOV.TestRelay.1");
    // What the event loop does before a user closes a project (Qt's polish requests, the
    // components' posted notices); otherwise Qt's posted-event scan per destroyed widget dominates.
    QCoreApplication::sendPostedEvents();
    state.ResumeTiming();
    host.reset();
  }
  state.counters["per_component_us"] = benchmark::Counter(
      n, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert,
      benchmark::Counter::kIs1000);
}
BENCHMARK(BM_CloseComponents)
    ->Arg(1000)
    ->Arg(3000)
    ->Arg(10000)
    ->Arg(30000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

struct Sink {
  virtual ~Sink() = default;
  virtual int take(int sender, int contact, const QString& text, int value, int type) = 0;
};
struct Counter : Sink {
  int total = 0;
  int take(int, int, const QString&, int value, int) override { return total += value; }
};

void BM_PlainVirtualCall(benchmark::State& state) {
  Counter counter;
  Sink* volatile sink = &counter;
  const QString name = QStringLiteral("U1");
  int value = 0;
  for (auto _ : state) benchmark::DoNotOptimize(sink->take(1, 1, name, ++value, 0));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PlainVirtualCall);

void BM_OpaqueVirtualCall(benchmark::State& state) {
  bench::Sink* sink = bench::makeOpaqueSink();
  const QString name = QStringLiteral("U1");
  int value = 0;
  for (auto _ : state) benchmark::DoNotOptimize(sink->take(1, 1, name, ++value, 0));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_OpaqueVirtualCall);

}  // namespace

int main(int argc, char** argv) {
  bench::BenchEnvironment environment(argc, argv, {STENDOR_TEST_MODULE});
  testsupport::BusHost host;
  g_host = &host;
  for (int i = 0; i < kChainLength; ++i) {
    g_chain.push_back(host.create("QOV.TestRelay.1"));
    putProperty(host.dispatch(g_chain.back()), 1, Variant::boolean(true));
    if (i > 0) host.link(g_chain[i - 1], 2, g_chain[i], 1);
  }
  return bench::runBenchmarks(argc, argv);
}
