// MQTT on loopback through a mosquitto of the benchmark's own: how many QoS 0 messages a second
// one connection publishes and another receives (goal: at least 50 000/s), and how long a value
// takes from one station's publish to the other's user-interface thread, one at a time (median
// and p99; goal: p99 at most 20 ms on an idle machine).

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

#include "mqtt/connection.h"
#include "testbroker.h"

namespace {

mqtttest::TestBroker* g_broker = nullptr;

std::unique_ptr<mqtt::Connection> connect() {
  mqtt::ConnectionSettings s;
  s.url = g_broker->url();
  auto c = std::make_unique<mqtt::Connection>(s);
  if (!c->start() || !mqtttest::waitUntil([&] { return c->isConnected(); })) return nullptr;
  return c;
}

qint64 nowNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// Publishes a batch and waits until the subscriber has every message: the time is the whole
// path's, from the first publish to the last arrival.
void BM_Qos0Throughput(benchmark::State& state) {
  auto publisher = connect(), subscriber = connect();
  if (!publisher || !subscriber) return state.SkipWithError("no broker");
  qint64 received = 0;
  subscriber->subscribe(QStringLiteral("bench/throughput"), 0,
                        [&](const QString&, const QByteArray&) { ++received; });
  // The subscription holds once a marker comes back.
  if (!mqtttest::waitUntil([&] {
        publisher->publish(QStringLiteral("bench/throughput"), "m", 0, false);
        return received > 0;
      }))
    return state.SkipWithError("no subscription");
  mqtttest::waitUntil([] { return false; }, 200);
  const int batch = static_cast<int>(state.range(0));
  const QByteArray payload("21.375");
  const QString topic = QStringLiteral("bench/throughput");
  qint64 lost = 0;
  for (auto _ : state) {
    received = 0;
    QElapsedTimer t;
    t.start();
    for (int i = 0; i < batch; ++i) {
      publisher->publish(topic, payload, 0, false);
      if (i % 1000 == 999) QCoreApplication::processEvents();
    }
    mqtttest::waitUntil([&] { return received >= batch; }, 10000);
    state.SetIterationTime(static_cast<double>(t.nsecsElapsed()) / 1e9);
    lost += batch - std::min<qint64>(received, batch);
  }
  state.SetItemsProcessed(state.iterations() * batch);
  state.counters["lost"] = static_cast<double>(lost);
}
BENCHMARK(BM_Qos0Throughput)
    ->Arg(100000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

// One value at a time, from the publish call to the handler on the receiving user-interface
// thread, where the input component reads it and sends it from its contact.
void BM_ValueLatency(benchmark::State& state) {
  auto publisher = connect(), subscriber = connect();
  if (!publisher || !subscriber) return state.SkipWithError("no broker");
  qint64 arrivedNs = 0;
  QByteArray last;
  subscriber->subscribe(QStringLiteral("bench/latency"), 0,
                        [&](const QString&, const QByteArray& p) {
                          arrivedNs = nowNs();
                          last = p;
                        });
  if (!mqtttest::waitUntil([&] {
        publisher->publish(QStringLiteral("bench/latency"), "m", 0, false);
        return !last.isEmpty();
      }))
    return state.SkipWithError("no subscription");
  mqtttest::waitUntil([] { return false; }, 200);
  std::vector<double> us;
  int n = 0;
  for (auto _ : state) {
    const QByteArray value = QByteArray::number(++n);
    const qint64 sent = nowNs();
    publisher->publish(QStringLiteral("bench/latency"), value, 0, false);
    // The receiving station idles in its event loop until the value comes.
    while (last != value) {
      QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
      if (nowNs() - sent > 2'000'000'000) return state.SkipWithError("value lost");
    }
    us.push_back(static_cast<double>(arrivedNs - sent) / 1000.0);
  }
  std::sort(us.begin(), us.end());
  state.counters["median_us"] = us[us.size() / 2];
  state.counters["p99_us"] = us[std::min(us.size() - 1, us.size() * 99 / 100)];
}
BENCHMARK(BM_ValueLatency)->Iterations(2000)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  mqtttest::TestBroker broker;
  if (mqtttest::TestBroker::program().isEmpty() || !broker.start()) {
    fprintf(stderr, "mqtt_bench: needs the mosquitto broker (scripts/install-deps)\n");
    return 1;
  }
  g_broker = &broker;
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
