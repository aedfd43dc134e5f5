// The OPC client's value path: Publish responses decoded, their values taken into the items and
// handed over to the user-interface thread, then delivered to the components through the
// fail-over (≥ 10^5 values/s on one core). And the longest time the user-interface thread's OPC
// calls take while a worker reconnects to a server that does not answer (≤ 50 ms).

#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QElapsedTimer>
#include <chrono>
#include <cmath>
#include <thread>

#include "opc/opcclient.h"
#include "opc/ua/services.h"

namespace {

using namespace opc;

struct CountingSink : ComponentSink {
  bool accepts(platform::HWND) override { return true; }
  void deliver(platform::HWND, const automation::Variant& value, std::uint16_t) override {
    sum += value.toDouble();
    ++count;
  }
  double sum = 0;
  std::int64_t count = 0;
};

// A table of `items` items on one server, each owned by one component, subscribed under client
// handles 0 … items−1.
void subscribedTable(HostTable& table, int items) {
  std::vector<OpcComponent> components;
  for (int i = 0; i < items; ++i)
    components.push_back({static_cast<platform::HWND>(i + 1), "H", "S",
                          QStringLiteral("ns=1;s=Item%1").arg(i), false});
  gatherSources(table, components);
  OpcServer& server = *table.hosts()[0]->servers[0];
  for (int i = 0; i < items; ++i) {
    server.items[static_cast<size_t>(i)]->clientHandle = static_cast<std::uint32_t>(i);
    server.itemOfClientHandle[static_cast<std::uint32_t>(i)] = i;
  }
}

QByteArray publishBody(int items, int round) {
  using namespace opc::ua;
  PublishResponse publish;
  publish.subscriptionId = 1;
  publish.sequenceNumber = static_cast<std::uint32_t>(round + 1);
  publish.publishTime = currentDateTime();
  for (int i = 0; i < items; ++i) {
    DataValue dv;
    dv.mask = DataValue::HasValue | DataValue::HasStatus | DataValue::HasSourceTimestamp |
              DataValue::HasServerTimestamp;
    dv.value = Variant::doubleValue(20 + 5 * std::sin(round * items + i));
    dv.sourceTimestamp = dv.serverTimestamp = publish.publishTime;
    publish.dataChanges.push_back({static_cast<std::uint32_t>(i), dv});
  }
  ResponseHeader header;
  return encodeResponse(header, publish);
}

void BM_DecodeAndDeliver(benchmark::State& state) {
  const int items = static_cast<int>(state.range(0));
  HostTable table;
  subscribedTable(table, items);
  Outbox outbox;
  CountingSink sink;
  const QByteArray bodies[2] = {publishBody(items, 0), publishBody(items, 1)};
  int round = 0;
  for (auto _ : state) {
    opc::ua::ResponseHeader header;
    opc::ua::PublishResponse publish;
    opc::ua::decodeResponse(bodies[round++ & 1], header, publish);
    applyDataChanges(table, outbox, {0, 0, -1}, *table.hosts()[0]->servers[0], publish);
    for (const Arrival& a : outbox.take().arrivals) deliverArrival(table, a, sink);
  }
  benchmark::DoNotOptimize(sink.sum);
  state.SetItemsProcessed(sink.count);
}
BENCHMARK(BM_DecodeAndDeliver)->Arg(10)->Arg(100)->Arg(1000);

// A port that accepts and never answers: every request of the reconnecting worker times out.
int silentListener(std::uint16_t& port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
  ::listen(fd, 64);
  socklen_t len = sizeof a;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
  port = ntohs(a.sin_port);
  return fd;
}

// The user-interface thread's part while the worker reconnects: write requests and hand-overs.
// Reported as the longest single call ("stall_ms").
void BM_UiStallDuringReconnect(benchmark::State& state) {
  std::uint16_t port = 0;
  const int fd = silentListener(port);
  WorkerOptions options;
  options.tickMs = 20;
  options.ticksPerCheck = 5;  // reconnecting all the time
  OpcClient client(options);
  const QString host = QStringLiteral("127.0.0.1:%1").arg(port);
  CountingSink sink;
  client.start(
      {{1, host, "S", "ns=1;s=A", false}}, nullptr, [] {}, sink);
  double longestMs = 0;
  for (auto _ : state) {
    QElapsedTimer t;
    t.start();
    for (int i = 0; i < 3000; ++i) {
      QElapsedTimer call;
      call.start();
      client.requestWrite({automation::Variant::r8(i), 192, "S", "ns=1;s=A", host});
      client.deliverArrived(sink);
      longestMs = std::max(longestMs, call.nsecsElapsed() / 1e6);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
  client.stop(sink);
  ::close(fd);
  state.counters["stall_ms"] = longestMs;
}
BENCHMARK(BM_UiStallDuringReconnect)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
