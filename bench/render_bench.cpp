// The design view drawn and picked in OSMesa: pages of N components (a design and an operator twin
// each) and N links, at the default view, panned to where nothing is, while a block is dragged and
// after the table's layout changed; and the wheel's zoom steps over a loaded project.

#include <GL/osmesa.h>
#include <benchmark/benchmark.h>
#include <QCoreApplication>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "app/host.h"
#include "automation/controlsite.h"
#include "benchenvironment.h"
#include "project/common.h"
#include "project/library.h"
#include "project/pagerecord.h"
#include "project/projectloader.h"
#include "projectgenerator.h"
#include "support/nullpageview.h"
#include "views/childframe.h"
#include "views/render/designrenderer.h"
#include "views/render/geometry/sceneindex.h"
#include "views/stendor2view.h"

namespace {

constexpr int W = 1200, H = 800;
testsupport::NullPageView g_view, g_operatorView;
render::CDesignRenderer* g_renderer = nullptr;
int g_pageSize = 0;
bench::BenchEnvironment* g_environment = nullptr;
app::Host* g_host = nullptr;

// A dense page centred on the origin: √N columns 110 apart, rows 84 apart, each block linked to
// the next (the last of a row to the first of the next row, across the page).
void buildPage(int n) {
  if (g_pageSize == n) return;
  project::CCommon& common = project::CCommon::instance();
  common.clear();
  int columns = 1;
  while (columns * columns < n) ++columns;
  const int rows = (n + columns - 1) / columns;
  std::vector<int> blocks;
  for (int i = 0; i < n; ++i) {
    const platform::Guid guid = platform::Guid::create();
    const int twin = common.appendRecord(guid, QStringLiteral("QOV.Selector.1"));
    common.record(twin).isOperatorView = true;
    common.record(twin).hostView = &g_operatorView;
    common.record(twin).control = std::make_unique<automation::ControlSite>();
    const int r = common.appendRecord(guid, QStringLiteral("QOV.Selector.1"));
    auto& rec = common.record(r);
    rec.control = std::make_unique<automation::ControlSite>();  // the renderer needs no window
    rec.hostView = &g_view;
    const int left = (i % columns) * 110 - columns * 55, top = (i / columns) * 84 - rows * 42;
    rec.rect = {left, top, left + 62, top + 52};
    common.setSavedRect(r, rec.rect);
    rec.caption = QStringLiteral("Блок %1").arg(i);
    for (int k = 0; k < 2; ++k) {
      auto& s = rec.contacts.at(k);
      s.present = 1, s.number = k + 1, s.side = k == 0 ? 1 : 2, s.type = k == 0 ? 2 : 1;
      s.xFraction = static_cast<float>(k), s.yFraction = 0.5f;
    }
    blocks.push_back(r);
  }
  for (int i = 0; i < n; ++i) {
    const int l = common.appendLinkRecord(&g_view);
    auto& d = common.record(l).link;
    d.firstRecord = blocks[i], d.firstContNum = 2, d.secondRecord = blocks[(i + 1) % n],
    d.secondContNum = 1;
    d.firstSide = 2;
    common.record(l).linkColor = 0x008000;
  }
  g_pageSize = n;
}

void frames(benchmark::State& state, float panX, float panY) {
  buildPage(static_cast<int>(state.range(0)));
  g_renderer->setTransform(1, panX, panY);
  for (auto _ : state) {
    g_renderer->DrawFrame(true);
    glFinish();
  }
  state.counters["drawn"] = g_renderer->drawnCount();
  g_renderer->setTransform(1, 0, 0);
}

// Zoom 1 at the origin: about a hundred blocks in sight, whatever the page's size.
void BM_DrawFrame(benchmark::State& state) {
  frames(state, 0, 0);
}
BENCHMARK(BM_DrawFrame)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// Far to the right of every component: what a frame costs when nothing is in sight (with no
// component at all: the floor of clearing and the grid).
void BM_DrawEmptyArea(benchmark::State& state) {
  frames(state, 20000, 0);
}
BENCHMARK(BM_DrawEmptyArea)->Arg(0)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// The default view while a block in sight is dragged: every frame follows one more move.
void BM_DrawWhileDragging(benchmark::State& state) {
  buildPage(static_cast<int>(state.range(0)));
  project::CCommon& common = project::CCommon::instance();
  g_renderer->setTransform(1, 0, 0);
  g_renderer->DrawFrame(true);
  int dragged = -1;
  for (int i = 0; i < common.recordCount() && dragged < 0; ++i) {
    const auto& r = common.record(i);
    if (!r.isLink && r.hostView == &g_view && std::abs(r.savedRect().left) < 200 &&
        std::abs(r.savedRect().top) < 200)
      dragged = i;
  }
  const project::IntRect home = common.record(dragged).savedRect();
  const int rebuildsBefore = g_renderer->sceneIndex().rebuilds();
  int step = 0;
  for (auto _ : state) {
    const int d = step++ % 100;
    common.setSavedRect(dragged, {home.left + d, home.top + d, home.right + d, home.bottom + d});
    g_renderer->DrawFrame(true);
    glFinish();
  }
  state.counters["rebuilds"] = g_renderer->sceneIndex().rebuilds() - rebuildsBefore;
  common.setSavedRect(dragged, home);
}
BENCHMARK(BM_DrawWhileDragging)->Arg(10000)->Unit(benchmark::kMillisecond);

// An empty area after every record was added, removed or relinked: the frame places the whole
// table again.
void BM_DrawAfterLayoutChange(benchmark::State& state) {
  buildPage(static_cast<int>(state.range(0)));
  g_renderer->setTransform(1, 20000, 0);
  for (auto _ : state) {
    project::CCommon::instance().noteLayoutChange();
    g_renderer->DrawFrame(true);
    glFinish();
  }
  g_renderer->setTransform(1, 0, 0);
}
BENCHMARK(BM_DrawAfterLayoutChange)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// The index's part of that: one pass over the table placing every record.
void BM_IndexRebuild(benchmark::State& state) {
  buildPage(static_cast<int>(state.range(0)));
  render::SceneIndex index(&g_view);
  for (auto _ : state) {
    project::CCommon::instance().noteLayoutChange();
    index.update(project::CCommon::instance());
  }
  state.counters["rebuilds"] = index.rebuilds();
}
BENCHMARK(BM_IndexRebuild)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_PickAt(benchmark::State& state) {
  buildPage(static_cast<int>(state.range(0)));
  g_renderer->DrawFrame(false);
  int x = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(g_renderer->PickAt(200 + (x % 800), 300, 3));
    x += 37;
  }
}
BENCHMARK(BM_PickAt)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// The design view of a loaded project (both twins of N basic components on one page, N links) of
// the bench's size, as the program shows it, with a renderer of its own that has drawn the page
// once (its first frame, which builds the index, is not a step).
struct LoadedView {
  views::CStendor2View* view = nullptr;
  std::unique_ptr<render::CDesignRenderer> renderer;

  bool load(benchmark::State& state, int n) {
    const QString path = g_environment->filePath(QStringLiteral("zoom-%1.sdx").arg(n));
    if (!bench::writeBasicProject(path, n)) return state.SkipWithError("no project written"), false;
    project::library().load(QStringLiteral(STENDOR_SOURCE_DIR "/data/scada/"), {});
    g_pageSize = -1;  // the generated pages are gone
    project::CCommon::instance().clear();
    project::OpenProject(*g_host, path);
    QCoreApplication::sendPostedEvents();
    if (project::pageTable().empty()) return state.SkipWithError("the project did not load"), false;
    view = static_cast<views::CStendor2View*>(project::pageTable().front().frame->designView());
    view->resize(W, H);
    view->zoomToFit();
    view->setZoomIndex(5);
    renderer = std::make_unique<render::CDesignRenderer>(view);
    if (renderer->create(W, H) != 0) return state.SkipWithError("no renderer"), false;
    frame();
    return true;
  }
  // The frame the view's surface draws after an input: zoom, pan and band handed over.
  void frame() {
    renderer->setViewport(W, H);
    renderer->setTransform(view->zoom(), view->panX(), view->panY());
    const float* b = view->band();
    renderer->setBand(b[0], b[1], b[2], b[3]);
    renderer->DrawFrame(true);
    glFinish();
  }
  ~LoadedView() {
    renderer.reset();
    g_host->discardProject();
  }
};

// Over the page's middle, a little off the view's centre, as a hand would be.
const QPointF kCursor(W / 2 + 40, H / 2 - 30);

double millisecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
      .count();
}

// One wheel step of the design view: the view's zoom step about the point under the cursor, then
// the frame. The steps go out to the smallest zoom, in to the largest and back, so every zoom of
// the table is met; "slowest" is the slowest single step in milliseconds.
void BM_ZoomStep(benchmark::State& state) {
  LoadedView loaded;
  if (!loaded.load(state, static_cast<int>(state.range(0)))) return;
  int step = 0;
  double slowest = 0;
  for (auto _ : state) {
    // 5 steps out, 10 in, 5 out: the cycle of 20 steps.
    const int phase = step++ % 20;
    const int delta = phase < 5 || phase >= 15 ? -120 : 120;
    const auto start = std::chrono::steady_clock::now();
    loaded.view->wheelTurned(delta, kCursor, Qt::NoModifier, false);
    loaded.frame();
    slowest = std::max(slowest, millisecondsSince(start));
  }
  state.counters["slowest"] = slowest;
  state.counters["drawn"] = loaded.renderer->drawnCount();
}
BENCHMARK(BM_ZoomStep)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(200);

// The zoom of the table the second argument names in ten-thousandths (10000 is zoom 1).
int zoomIndexOf(std::int64_t zoomE4) {
  int index = 0;
  for (int i = 0; i < 11; ++i)
    if (std::abs(views::CStendor2View::kZoomTable[i] * 10000 - static_cast<float>(zoomE4)) <
        std::abs(views::CStendor2View::kZoomTable[index] * 10000 - static_cast<float>(zoomE4)))
      index = i;
  return index;
}

// A wheel step that arrives at one zoom (from the next larger one, as zooming out does; the way
// back is not timed), then its frame.
void BM_ZoomStepTo(benchmark::State& state) {
  LoadedView loaded;
  if (!loaded.load(state, static_cast<int>(state.range(0)))) return;
  const int target = zoomIndexOf(state.range(1));
  loaded.view->setZoomIndex(target + 1);
  loaded.frame();
  double slowest = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    loaded.view->wheelTurned(-120, kCursor, Qt::NoModifier, false);
    loaded.frame();
    const double took = millisecondsSince(start);
    state.SetIterationTime(took / 1000);
    slowest = std::max(slowest, took);
    loaded.view->wheelTurned(120, kCursor, Qt::NoModifier, false);
    loaded.frame();
  }
  state.counters["slowest"] = slowest;
  state.counters["drawn"] = loaded.renderer->drawnCount();
}

// A pan step (Shift and the wheel: 30 pixels) at one zoom, back and forth, then its frame.
void BM_PanStepAt(benchmark::State& state) {
  LoadedView loaded;
  if (!loaded.load(state, static_cast<int>(state.range(0)))) return;
  loaded.view->setZoomIndex(zoomIndexOf(state.range(1)));
  loaded.frame();
  int step = 0;
  double slowest = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    loaded.view->wheelTurned(step++ % 2 == 0 ? 120 : -120, kCursor, Qt::ShiftModifier, false);
    loaded.frame();
    slowest = std::max(slowest, millisecondsSince(start));
  }
  state.counters["slowest"] = slowest;
  state.counters["drawn"] = loaded.renderer->drawnCount();
}

void zoomLevels(benchmark::internal::Benchmark* b) {
  b->ArgNames({"components", "zoom_e4"});
  for (const int zoomE4 : {10000, 5000, 2500, 1250, 625}) b->Args({10000, zoomE4});
  b->Unit(benchmark::kMillisecond)->Iterations(60);
}
BENCHMARK(BM_ZoomStepTo)->Apply(zoomLevels)->UseManualTime();
BENCHMARK(BM_PanStepAt)->Apply(zoomLevels);

}  // namespace

int main(int argc, char** argv) {
  bench::BenchEnvironment environment(argc, argv, {STENDOR_SERVICES_MODULE, STENDOR_BASIC_MODULE});
  g_environment = &environment;
  app::Host host;
  if (!host.create()) return 1;
  g_host = &host;
  OSMesaContext context = OSMesaCreateContextExt(OSMESA_RGBA, 24, 8, 0, nullptr);
  std::vector<unsigned char> pixels(W * H * 4);
  if (!context || !OSMesaMakeCurrent(context, pixels.data(), GL_UNSIGNED_BYTE, W, H)) return 1;
  render::CDesignRenderer renderer(&g_view);
  if (renderer.create(W, H) != 0) return 1;
  g_renderer = &renderer;
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  g_renderer = nullptr;
  g_host = nullptr;
  project::CCommon::instance().clear();
  return 0;
}
