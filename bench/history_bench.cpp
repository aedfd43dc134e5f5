// Recording into SQLite must take at least 200 000 values/s in batched transactions (the whole
// path: queued on the calling thread, written by the recorder's thread, WAL), into PostgreSQL over
// loopback at least 50 000 values/s (a server of the benchmark's own, as the live tests start
// it), one component's day at 1 value/s must come back from SQLite well within a trend's 50 ms,
// and a value queued on the user-interface thread must cost that thread a small fraction of
// it. A replay as fast as possible reads the history in chunks: the program's peak memory for
// 2 000 000 rows must stay within 16 MiB of its peak for 100 000.

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdlib>

#include "childpeak.h"
#include "history/postgresserver.h"
#include "history/postgresstore.h"
#include "history/recorder.h"
#include "history/sqlitestore.h"

using namespace history;

namespace {

// 50 components × 4 contacts, mixed kinds, as a watched project sends them.
HistoryValue sample(std::int64_t i) {
  HistoryValue v;
  v.timeMs = 1'800'000'000'000 + i / 100;
  const int component = static_cast<int>(i % 50);
  v.caption = QStringLiteral("Генератор_%1").arg(component);
  v.guid = QStringLiteral("{5A2C9F00-0000-0000-0000-%1}").arg(component, 12, 10, QChar(u'0'));
  v.contact = static_cast<int>(i / 50 % 4) + 1;
  v.contactName = QStringLiteral("Выход");
  if (v.contact == 4)
    v.kind = ValueKind::Int, v.integer = i;
  else
    v.kind = ValueKind::Float, v.number = 0.001 * static_cast<double>(i);
  return v;
}

std::vector<HistoryValue> samples(std::size_t n) {
  std::vector<HistoryValue> out;
  out.reserve(n);
  for (std::size_t i = 0; i < n; ++i) out.push_back(sample(static_cast<std::int64_t>(i)));
  return out;
}

// The timed part: every value through a recorder into `store`, with room for all of them (what
// is measured is the writer, not how fast values are dropped).
void recordAll(benchmark::State& state, std::unique_ptr<HistoryStore> store,
               const std::vector<HistoryValue>& values) {
  RecorderOptions options;
  options.queueLimit = values.size();
  Recorder recorder(std::move(store), options);
  for (const HistoryValue& v : values) recorder.record(v);
  recorder.stop();
  if (recorder.committed() != state.range(0)) state.SkipWithError("values were dropped");
}

}  // namespace

// values/s from record() until the stop has committed them.
static void RecordIntoSqlite(benchmark::State& state) {
  const std::vector<HistoryValue> values = samples(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) {
    state.PauseTiming();
    QTemporaryDir dir;
    auto store = std::make_unique<SqliteStore>(dir.filePath(QStringLiteral("h.sqlite")));
    QString error;
    if (!store->open(error)) state.SkipWithError(error.toUtf8().constData());
    state.ResumeTiming();
    recordAll(state, std::move(store), values);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(RecordIntoSqlite)->Arg(1'000'000)->Unit(benchmark::kMillisecond)->UseRealTime();

// values/s through the recorder into a PostgreSQL server on loopback.
static void RecordIntoPostgres(benchmark::State& state) {
  static testsupport::PostgresServer server;
  static QString why;
  static const bool ready = server.start(why);
  if (!ready) {
    state.SkipWithError(("needs " + why).toUtf8().constData());
    return;
  }
  const std::vector<HistoryValue> values = samples(static_cast<std::size_t>(state.range(0)));
  int run = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto store = std::make_unique<PostgresStore>(server.url(), QStringLiteral("bench%1").arg(run++),
                                                 QStringLiteral("station"));
    QString error;
    if (!store->open(error)) state.SkipWithError(error.toUtf8().constData());
    state.ResumeTiming();
    recordAll(state, std::move(store), values);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(RecordIntoPostgres)->Arg(200'000)->Unit(benchmark::kMillisecond)->UseRealTime();

// One batched transaction of the store alone, without the queue.
static void SqliteBatch(benchmark::State& state) {
  const std::vector<HistoryValue> values = samples(static_cast<std::size_t>(state.range(0)));
  QTemporaryDir dir;
  SqliteStore store(dir.filePath(QStringLiteral("h.sqlite")));
  QString error;
  if (!store.open(error)) state.SkipWithError(error.toUtf8().constData());
  for (auto _ : state) benchmark::DoNotOptimize(store.write(values, error));
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(SqliteBatch)->Arg(20'000)->Unit(benchmark::kMillisecond);

// One component's day at 1 value/s, among ten such components, read back as a trend would.
static void ReadOneComponentsDay(benchmark::State& state) {
  QTemporaryDir dir;
  SqliteStore store(dir.filePath(QStringLiteral("h.sqlite")));
  QString error;
  if (!store.open(error)) state.SkipWithError(error.toUtf8().constData());
  const std::int64_t start = 1'800'000'000'000;
  std::vector<HistoryValue> hour;
  for (int h = 0; h < 24; ++h) {
    hour.clear();
    for (int s = 0; s < 3600; ++s)
      for (int c = 0; c < 10; ++c) {
        HistoryValue v = sample(c);
        v.timeMs = start + (h * 3600 + s) * 1000LL;
        hour.push_back(std::move(v));
      }
    store.write(hour, error);
  }
  const HistoryQuery day{start, start + 24 * 3600 * 1000LL, QStringLiteral("Генератор_3")};
  std::int64_t rows = 0;
  for (auto _ : state) {
    rows = 0;
    store.read(
        day, [&](const HistoryValue&) { return ++rows, true; }, error);
  }
  state.counters["rows"] = static_cast<double>(rows);
}
BENCHMARK(ReadOneComponentsDay)->Unit(benchmark::kMillisecond);

// What record() costs the user-interface thread while the writer keeps up.
static void QueueOneValue(benchmark::State& state) {
  QTemporaryDir dir;
  auto store = std::make_unique<SqliteStore>(dir.filePath(QStringLiteral("h.sqlite")));
  QString error;
  if (!store->open(error)) state.SkipWithError(error.toUtf8().constData());
  RecorderOptions options;
  options.queueLimit = static_cast<std::size_t>(state.max_iterations);
  Recorder recorder(std::move(store), options);
  const HistoryValue v = sample(1);
  for (auto _ : state) recorder.record(v);
  recorder.stop();
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(QueueOneValue)->Iterations(1'000'000);

// The peak resident memory (KiB) of a replay of `rows` values into the limit check of the
// replay tests' project, as fast as possible, and its values/s; -1 when it failed.
static double replayPeakKiB(std::int64_t rows, double& valuesPerSecond) {
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("h.sqlite"));
  {
    SqliteStore store(file);
    QString error;
    if (!store.open(error)) return -1;
    std::vector<HistoryValue> batch;
    for (std::int64_t i = 0; i < rows; ++i) {
      HistoryValue v;
      v.timeMs = 1'800'000'000'000 + i;
      v.caption = QStringLiteral("Давление");
      v.guid = QStringLiteral("{6D000005-0000-4000-8000-000000000005}");
      v.contact = 1;
      v.contactName = QStringLiteral("Вход");
      v.number = 0.001 * static_cast<double>(i);
      batch.push_back(v);
      if (batch.size() == 5'000 || i + 1 == rows) {
        if (!store.write(batch, error)) return -1;
        batch.clear();
      }
    }
  }
  // exec hands this process's high-water mark on to the child: start it from what is resident.
  if (QFile clear(QStringLiteral("/proc/self/clear_refs")); clear.open(QIODevice::WriteOnly))
    clear.write("5");
  const QByteArray url = "sqlite:" + file.toLocal8Bit();
  const char* argv[] = {STENDOR_EXECUTABLE,
                        "--headless",
                        "--replay",
                        url.constData(),
                        "--speed",
                        "max",
                        "--run",
                        STENDOR_SOURCE_DIR "/tests/history/data/limit-consumer.sdx",
                        nullptr};
  QElapsedTimer clock;
  clock.start();
  const double peak = bench::childPeakKiB(argv, environ);
  if (peak < 0) return -1;
  valuesPerSecond = static_cast<double>(rows) * 1000.0 / static_cast<double>(clock.elapsed() + 1);
  return peak;
}

// The peak of a long replay beside a short one's: what the length of a history costs.
static void ReplayPeak(benchmark::State& state) {
  QTemporaryDir home;
  qputenv("STENDOR_HOME", home.path().toLocal8Bit());
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QProcess setup;
  setup.setStandardOutputFile(QProcess::nullDevice());
  setup.start(QStringLiteral(STENDOR_EXECUTABLE), {QStringLiteral("--setup")});
  if (!setup.waitForFinished(60000) || setup.exitCode() != 0)
    state.SkipWithError("stendor --setup failed");
  double shortPeak = 0, longPeak = 0, shortRate = 0, longRate = 0;
  for (auto _ : state) {
    shortPeak = replayPeakKiB(100'000, shortRate);
    longPeak = replayPeakKiB(2'000'000, longRate);
    if (shortPeak < 0 || longPeak < 0) state.SkipWithError("a replay failed");
  }
  state.counters["peak_100k_KiB"] = shortPeak;
  state.counters["peak_2M_KiB"] = longPeak;
  state.counters["growth_KiB"] = longPeak - shortPeak;
  state.counters["values_per_s"] = longRate;
}
BENCHMARK(ReplayPeak)->Unit(benchmark::kMillisecond)->Iterations(1);

BENCHMARK_MAIN();
