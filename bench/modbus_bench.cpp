// Register reads per second against the pymodbus test server with 100 components on one host:
// one pass of 100 points as combined requests and as one request per point (the naive client),
// and the whole path — connection thread, outbox, delivery — with 100 readers at the shortest
// period. Goal: combined at least 20 × the naive rate.

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <cstdio>

#include "modbus/client.h"
#include "modbus/pollcycle.h"
#include "modbus/quality.h"
#include "testserver.h"

namespace {

using namespace modbus;

constexpr int kComponents = 100;

ModbusTestServer& server() {
  static ModbusTestServer s;
  static const bool started = [] {
    if (!ModbusTestServer::whyUnavailable().isEmpty() || !s.start()) {
      std::fprintf(stderr, "modbus_bench: no test server (%s)\n",
                   qPrintable(ModbusTestServer::whyUnavailable()));
      return false;
    }
    return true;
  }();
  (void)started;
  return s;
}

Endpoint endpoint() {
  return Endpoint{QStringLiteral("127.0.0.1"), server().port(), 1};
}

std::vector<Point> hundredPoints() {
  std::vector<Point> points(kComponents);
  for (int i = 0; i < kComponents; ++i) points[static_cast<std::size_t>(i)].address = 100 + i;
  return points;
}

void BM_PollPass(benchmark::State& state) {
  if (server().port() == 0) {
    state.SkipWithError("no Modbus test server");
    return;
  }
  const bool combine = state.range(0) != 0;
  DeviceSession session(endpoint(), Timeouts{});
  const std::vector<Point> points = hundredPoints();
  CycleStats stats;
  for (auto _ : state) {
    const auto r = readPoints(session, points, combine, &stats);
    if (r.back().quality != quality::kGood) state.SkipWithError("a read failed");
    benchmark::DoNotOptimize(r.data());
  }
  state.counters["register_reads_per_s"] = benchmark::Counter(
      static_cast<double>(state.iterations()) * kComponents, benchmark::Counter::kIsRate);
  state.counters["requests_per_pass"] =
      static_cast<double>(stats.requests) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_PollPass)->ArgName("combined")->Arg(1)->Arg(0)->UseRealTime()->MinTime(2);

// 100 readers at the shortest period (10 ms) through the client: what reaches the
// user-interface thread per second.
void BM_ClientHundredReaders(benchmark::State& state) {
  if (server().port() == 0) {
    state.SkipWithError("no Modbus test server");
    return;
  }
  ClientOptions options;
  options.connection.combine = state.range(0) != 0;
  Client client(options);
  long long delivered = 0;
  for (int i = 0; i < kComponents; ++i) {
    Point p;
    p.address = 100 + i;
    client.addReader(endpoint(), p, 10,
                     Sink{[&delivered](double, int q) { delivered += q == quality::kGood; }, {}});
  }
  QElapsedTimer t;
  t.start();
  for (auto _ : state) {
    client.deliver();
    QThread::msleep(1);
  }
  state.counters["register_reads_per_s"] = static_cast<double>(delivered) * 1000.0 /
                                           static_cast<double>(std::max<qint64>(1, t.elapsed()));
}
BENCHMARK(BM_ClientHundredReaders)->ArgName("combined")->Arg(1)->Arg(0)->Iterations(2000);

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
