// The design view of a page of 1 000 blocks and 1 000 links at zoom 1, drawn and picked in OSMesa.

#include <GL/osmesa.h>
#include <benchmark/benchmark.h>
#include <QCoreApplication>

#include "automation/controlsite.h"
#include "project/common.h"
#include "support/nullpageview.h"
#include "views/render/designrenderer.h"

namespace {

constexpr int W = 1200, H = 800;
testsupport::NullPageView g_view;
render::CDesignRenderer* g_renderer = nullptr;

void buildPage() {
  project::CCommon& common = project::CCommon::instance();
  std::vector<int> blocks;
  for (int i = 0; i < 1000; ++i) {
    const int r = common.appendRecord(platform::Guid::create(), QStringLiteral("QOV.Selector.1"));
    auto& rec = common.record(r);
    rec.control =
        std::make_unique<automation::ControlSite>();  // a site; the renderer needs no window
    rec.hostView = &g_view;
    // A dense page: 25 columns, 40 rows, 110 × 90 apart, centred on the origin.
    const int left = (i % 25) * 110 - 1375, top = (i / 25) * 90 - 1800;
    rec.rect = rec.savedRect = {left, top, left + 62, top + 52};
    rec.caption = QStringLiteral("Блок %1").arg(i);
    for (int k = 0; k < 2; ++k) {
      auto& s = rec.contacts.at(k);
      s.present = 1, s.number = k + 1, s.side = k == 0 ? 1 : 2, s.type = k == 0 ? 2 : 1;
      s.xFraction = static_cast<float>(k), s.yFraction = 0.5f;
    }
    blocks.push_back(r);
  }
  for (int i = 0; i < 1000; ++i) {
    const int l = common.appendLinkRecord(&g_view);
    auto& d = common.record(l).link;
    d.firstRecord = blocks[i], d.firstContNum = 2, d.secondRecord = blocks[(i + 1) % 1000],
    d.secondContNum = 1;
    d.firstSide = 2;
    common.record(l).linkColor = 0x008000;
  }
}

void BM_DrawFrame(benchmark::State& state) {
  for (auto _ : state) {
    g_renderer->DrawFrame(true);
    glFinish();
  }
  state.counters["frames_per_second"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_DrawFrame)->Unit(benchmark::kMillisecond);

void BM_PickAt(benchmark::State& state) {
  g_renderer->DrawFrame(false);
  int x = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(g_renderer->PickAt(200 + (x % 800), 300, 3));
    x += 37;
  }
}
BENCHMARK(BM_PickAt)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  OSMesaContext context = OSMesaCreateContextExt(OSMESA_RGBA, 24, 8, 0, nullptr);
  std::vector<unsigned char> pixels(W * H * 4);
  if (!context || !OSMesaMakeCurrent(context, pixels.data(), GL_UNSIGNED_BYTE, W, H)) return 1;
  buildPage();
  render::CDesignRenderer renderer(&g_view);
  if (renderer.create(W, H) != 0) return 1;
  g_renderer = &renderer;
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  g_renderer = nullptr;
  return 0;
}
