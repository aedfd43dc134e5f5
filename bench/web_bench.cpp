// The web view under 50 browsers: the measurement demo runs in a program of its own with --serve,
// and 50 WebSocket clients here take its pushes for a few seconds. Reported: messages a second
// over all clients, the time from a value's report in the program to its arrival here (median and
// p99; the push interval of 50 ms is part of it by design), and the program's CPU share meanwhile
// (goal: p99 within 100 ms, the program under a quarter of a core). The run without clients
// gives the program's own share.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QWebSocket>
#include <algorithm>
#include <memory>
#include <vector>

namespace {

bool pumpUntil(const std::function<bool()>& done, int ms) {
  QElapsedTimer t;
  t.start();
  while (!done() && t.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  return done();
}

// User and system time of a process so far, in seconds.
double cpuSeconds(qint64 pid) {
  QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
  if (!stat.open(QIODevice::ReadOnly)) return 0;
  const QByteArray line = stat.readAll();
  // The fields after the command's name, which is in parentheses and may hold spaces.
  const QList<QByteArray> f = line.mid(line.lastIndexOf(')') + 2).split(' ');
  return (f.value(11).toDouble() + f.value(12).toDouble()) /
         static_cast<double>(sysconf(_SC_CLK_TCK));
}

void BM_FiftyBrowsers(benchmark::State& state) {
  QTemporaryDir home;
  qputenv("STENDOR_HOME", home.path().toUtf8());
  QProcess setup;
  setup.setStandardOutputFile(QProcess::nullDevice());
  setup.start(QStringLiteral(STENDOR_EXECUTABLE), {QStringLiteral("--setup")});
  if (!setup.waitForFinished(60000) || setup.exitCode() != 0)
    return state.SkipWithError("setup failed");
  QProcess run;
  run.start(
      QStringLiteral(STENDOR_EXECUTABLE),
      {"--headless", "--run", QStringLiteral(STENDOR_SOURCE_DIR "/examples/measurement-demo.sdx"),
       "--for", "600000", "--serve", "0"});
  QByteArray err;
  const QRegularExpression where(QStringLiteral("веб-интерфейс: http://127\\.0\\.0\\.1:(\\d+)/"));
  QRegularExpressionMatch m;
  if (!pumpUntil(
          [&] {
            err += run.readAllStandardError();
            m = where.match(QString::fromUtf8(err));
            return m.hasMatch();
          },
          20000))
    return state.SkipWithError("the program did not serve");
  const int port = m.captured(1).toInt();
  const int clients = static_cast<int>(state.range(0));
  std::vector<std::unique_ptr<QWebSocket>> sockets;
  std::vector<double> latencies;
  qint64 messages = 0;
  bool measuring = false;
  for (int i = 0; i < clients; ++i) {
    auto s = std::make_unique<QWebSocket>(QStringLiteral("http://127.0.0.1:%1").arg(port));
    QObject::connect(s.get(), &QWebSocket::textMessageReceived, [&](const QString& text) {
      if (!measuring) return;
      ++messages;
      const qint64 now = QDateTime::currentMSecsSinceEpoch();
      const QJsonObject o = QJsonDocument::fromJson(text.toUtf8()).object();
      if (o[u"type"].toString() != QLatin1String("values")) return;
      for (const QJsonValue& e : o[u"values"].toArray())
        latencies.push_back(static_cast<double>(now) - e[u"t"].toDouble());
    });
    s->open(QUrl(QStringLiteral("ws://127.0.0.1:%1/ws").arg(port)));
    sockets.push_back(std::move(s));
  }
  if (!pumpUntil(
          [&] {
            return std::all_of(sockets.begin(), sockets.end(), [](const auto& s) {
              return s->state() == QAbstractSocket::ConnectedState;
            });
          },
          10000))
    return state.SkipWithError("not every client connected");
  for (auto _ : state) {
    messages = 0;
    latencies.clear();
    const double cpuBefore = cpuSeconds(run.processId());
    QElapsedTimer t;
    t.start();
    measuring = true;
    pumpUntil([] { return false; }, 5000);
    measuring = false;
    const double seconds = static_cast<double>(t.nsecsElapsed()) / 1e9;
    state.SetIterationTime(seconds);
    const double cpu = cpuSeconds(run.processId()) - cpuBefore;
    std::sort(latencies.begin(), latencies.end());
    auto at = [&](double q) {
      return latencies.empty() ? 0.0
                               : latencies[static_cast<std::size_t>(q * (latencies.size() - 1))];
    };
    state.counters["messages_per_s"] = static_cast<double>(messages) / seconds;
    state.counters["latency_median_ms"] = at(0.5);
    state.counters["latency_p99_ms"] = at(0.99);
    state.counters["program_cpu_percent"] = 100 * cpu / seconds;
    state.counters["values"] = static_cast<double>(latencies.size());
  }
  sockets.clear();
  run.kill();
  run.waitForFinished();
}
// No browser at all first: the program's own share, for comparison.
BENCHMARK(BM_FiftyBrowsers)
    ->Arg(0)
    ->Arg(50)
    ->UseManualTime()
    ->Unit(benchmark::kSecond)
    ->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
