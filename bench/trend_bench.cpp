// The trend's face over a whole day of four pens at one value a second (86 400 points each) must
// draw in at most 50 ms; the decimation of one such pen is shown on its own, and a week of four
// pens (604 800 points each) for where the cost goes as the points grow.

#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <array>
#include <cmath>
#include <vector>

#include "components/trend/core/decimation.h"
#include "components/trend/plot/trendpainter.h"

using namespace trend;

namespace {

constexpr std::int64_t kStartMs = 1'800'000'000'000;

std::vector<TrendPoint> pen(int index, std::int64_t seconds) {
  std::vector<TrendPoint> points;
  points.reserve(static_cast<std::size_t>(seconds));
  for (std::int64_t s = 0; s < seconds; ++s)
    points.push_back({kStartMs + s * 1000,
                      std::sin(static_cast<double>(s) / (600.0 + 97 * index)) * (10 + index) +
                          static_cast<double>(s % 7) * 0.1});
  return points;
}

void drawFourPens(benchmark::State& state, std::int64_t seconds) {
  std::array<std::vector<TrendPoint>, 4> pens;
  for (int i = 0; i < 4; ++i) pens[static_cast<std::size_t>(i)] = pen(i, seconds);
  TrendScene scene;
  scene.window = TimeWindow(seconds * 1000, kStartMs + seconds * 1000);
  for (int i = 0; i < 4; ++i)
    scene.pens.push_back(
        {QStringLiteral("Перо %1").arg(i + 1), penColour(i), pens[static_cast<std::size_t>(i)]});
  QImage image(static_cast<int>(state.range(0)), 300, QImage::Format_RGB32);
  for (auto _ : state) {
    QPainter painter(&image);
    paintTrend(painter, image.rect(), scene);
    painter.end();
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * seconds * 4);
}

}  // namespace

static void BM_TrendDraw24h(benchmark::State& state) {
  drawFourPens(state, 86'400);
}
BENCHMARK(BM_TrendDraw24h)->Arg(800)->Arg(1920)->Unit(benchmark::kMillisecond);

static void BM_TrendDrawWeek(benchmark::State& state) {
  drawFourPens(state, 7 * 86'400);
}
BENCHMARK(BM_TrendDrawWeek)->Arg(800)->Unit(benchmark::kMillisecond);

static void BM_TrendDecimate24h(benchmark::State& state) {
  const std::vector<TrendPoint> points = pen(0, 86'400);
  for (auto _ : state)
    benchmark::DoNotOptimize(decimate(points, kStartMs, kStartMs + 86'400'000,
                                      static_cast<int>(state.range(0)), 10'000));
  state.SetItemsProcessed(state.iterations() * 86'400);
}
BENCHMARK(BM_TrendDecimate24h)->Arg(800)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
