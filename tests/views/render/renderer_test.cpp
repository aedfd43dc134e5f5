#include <GL/osmesa.h>

#include <functional>

#include "support/nullpageview.h"
#include "views/render/componenticon.h"
#include "views/render/designrenderer.h"
#include "views/render/iconatlas.h"
#include "views/viewsfixture.h"

using namespace render;

namespace {

constexpr int W = 400, H = 300;

class RendererTest : public testsupport::RecordsTest {
 protected:
  void SetUp() override {
    RecordsTest::SetUp();
    context = OSMesaCreateContextExt(OSMESA_RGBA, 24, 8, 0, nullptr);
    ASSERT_NE(context, nullptr);
    pixels.resize(W * H * 4);
    ASSERT_TRUE(OSMesaMakeCurrent(context, pixels.data(), GL_UNSIGNED_BYTE, W, H));
    renderer = std::make_unique<CDesignRenderer>(&view);
    ASSERT_EQ(renderer->create(W, H), 0);
  }
  void TearDown() override {
    renderer.reset();
    OSMesaDestroyContext(context);
    RecordsTest::TearDown();
  }
  // A block of the view at (left, top), 62 × 52, with contacts {number, side, type}.
  int block(int left, int top, std::initializer_list<std::array<int, 3>> contacts) {
    const int r = addComponent("QOV.TestBlock.1", contacts);
    common.record(r).hostView = &view;
    common.record(r).rect = {left, top, left + 62, top + 52};
    common.setSavedRect(r, common.record(r).rect);
    return r;
  }
  int groupBox(int left, int top, int width, int height) {
    const int r = common.appendRecord(platform::Guid::create(), QStringLiteral("GroupBox"));
    common.record(r).hostView = &view;
    common.record(r).rect = {left, top, left + width, top + height};
    common.setSavedRect(r, common.record(r).rect);
    common.record(r).groupColor = 0x008000;
    return r;
  }
  int link(int a, int out, int b, int in) {
    const int l = common.appendLinkRecord(&view);
    auto& d = common.record(l).link;
    d.firstRecord = a, d.firstContNum = out, d.secondRecord = b, d.secondContNum = in;
    d.firstSide = common.record(a).contacts[out - 1].side;
    common.record(l).linkColor = 0x008000;
    return l;
  }
  // Picks at a world point.
  int pick(float x, float y, int size = 3) {
    renderer->DrawFrame(false);  // sizes the pick buffer, as a frame before the click does
    const PointF s = renderer->transform().worldToClient(x, y);
    return renderer->PickAt(static_cast<int>(s.x), static_cast<int>(s.y), size);
  }
  // The colour at a world point after a frame.
  QColor at(float x, float y) {
    renderer->DrawFrame(true);
    glFinish();
    const PointF s = renderer->transform().worldToClient(x, y);
    const int px = static_cast<int>(s.x), py = H - 1 - static_cast<int>(s.y);
    const unsigned char* p = &pixels[(py * W + px) * 4];
    return QColor(p[0], p[1], p[2]);
  }
  testsupport::NullPageView view{session};
  OSMesaContext context = nullptr;
  std::vector<unsigned char> pixels;
  std::unique_ptr<CDesignRenderer> renderer;
};

}  // namespace

TEST_F(RendererTest, NearerLayersWinThePick) {
  const int box = groupBox(-150, -100, 500, 250);
  const int a = block(-120, 0, {{1, 1, 2}, {2, 2, 1}});
  const int b = block(150, 0, {{1, 1, 2}, {2, 2, 9}});
  const int l = link(a, 2, b, 1);
  EXPECT_EQ(pick(-120 + 62, 26), pickCode(a, 2));  // the contact over its block
  EXPECT_EQ(pick(-100, 10), pickCode(a, 0));       // the block over the group box
  EXPECT_EQ(pick(50, 26), pickCode(l, 0));         // the link over the group box
  EXPECT_EQ(pick(0, -80), pickCode(box, 0));
  EXPECT_EQ(pick(150 + 62, 26), pickCode(b, 0));  // a type-9 contact is not drawn: its block is hit
  EXPECT_EQ(pick(-1000, 1000), kPickNothing);     // grid lines only
  EXPECT_EQ(pick(2000, 2000, 1), kPickNothing);
  EXPECT_EQ(renderer->drawnCount(), 3);
}

// Of two overlapping blocks the earlier one is drawn on top, whole: nothing of the later block
// (its column lines, contact markers, icon) shows through it, and every pick there takes it.
TEST_F(RendererTest, OverlappingBlocksShowAndPickTheOneOnTop) {
  const int a = block(0, 0, {});
  const int b = block(-45, -20, {{1, 1, 2}, {2, 2, 1}});  // its right column line runs at x 5
  const QColor fill = at(5, 45);                          // a's fill, beside b
  const QColor overB = at(5, 20);                         // a's fill, over b's line
  EXPECT_NEAR(overB.red(), fill.red(), 6);
  EXPECT_NEAR(overB.blue(), fill.blue(), 6);
  for (float x = 1; x <= 16; x += 3)
    for (float y = 1; y <= 31; y += 3) EXPECT_EQ(pick(x, y), pickCode(a, 0)) << x << ", " << y;
  EXPECT_EQ(pick(17, 6, 1), pickCode(a, 0));  // b's output contact, under a
  // Where a is not, b is drawn and picked as always.
  EXPECT_EQ(pick(-45, 6), pickCode(b, 1));
  EXPECT_EQ(pick(-30, -10), pickCode(b, 0));
}

TEST_F(RendererTest, HandlesOfASelectedGroupBoxWinOverItsBody) {
  const int box = groupBox(-100, -50, 200, 100);
  EXPECT_EQ(pick(-100 - 2, -50 - 2), kPickNothing);  // no handles while not selected
  common.record(box).selected = 1;
  EXPECT_EQ(pick(-100 - 2, -50 - 2), pickCode(box, 906));
  EXPECT_EQ(pick(100 + 2, 50 + 2), pickCode(box, 908));
  EXPECT_EQ(pick(0, -50 - 3), pickCode(box, 904));
  EXPECT_EQ(pick(100 + 3, 0), pickCode(box, 902));
  EXPECT_EQ(pick(0, 0), pickCode(box, 0));
}

TEST_F(RendererTest, BlocksAreDrawnWithTheirFillAndNothingOutsideTheView) {
  const int r = block(-31, -26, {{1, 1, 2}});
  // Inside the block, away from the icon, its column lines and the contact: the light grey fill
  // over the dark outline quad.
  const QColor fill = at(-25, 18);
  EXPECT_NEAR(fill.red(), (0.9 * 0.8 + (0.14 * 0.8 + 0.2) * 0.2) * 255, 15);
  EXPECT_NEAR(fill.red(), fill.blue(), 20);
  common.record(r).isDebug = 1;
  const QColor debug = at(-25, 18);
  EXPECT_GT(debug.red(), debug.blue() + 60);  // the debug fill is reddish
  common.record(r).rect = {5000, 4000, 5062, 4052};
  common.setSavedRect(r, common.record(r).rect);
  renderer->DrawFrame(false);
  EXPECT_EQ(renderer->drawnCount(), 0);  // culled
}

TEST_F(RendererTest, LinksAreNotDrawnWhileTheProjectRuns) {
  const int a = block(-120, 0, {{1, 2, 1}});
  const int b = block(150, 0, {{1, 1, 2}});
  const int l = link(a, 1, b, 1);
  EXPECT_EQ(pick(50, 26), pickCode(l, 0));
  session.state().running = true;
  EXPECT_EQ(pick(50, 26), kPickNothing);
  session.state().running = false;
}

TEST_F(RendererTest, HalosSurviveTheRendererOfAnotherViewSharingTheContext) {
  // The views of one window share display lists; a second view that comes and goes (a page
  // opened and closed) must leave this view's contact halos alone.
  const int r = block(-31, -26, {{1, 1, 2}});
  common.record(r).selected = 1;
  auto haloIsDrawn = [&] {
    const QColor halo = at(-31 - 8, 0);  // outside the selection frame, inside the halo's radius
    return halo.red() > 200 && halo.blue() < 150;
  };
  ASSERT_TRUE(haloIsDrawn());
  OSMesaContext shared = OSMesaCreateContextExt(OSMESA_RGBA, 24, 8, 0, context);
  ASSERT_NE(shared, nullptr);
  std::vector<unsigned char> otherPixels(W * H * 4);
  ASSERT_TRUE(OSMesaMakeCurrent(shared, otherPixels.data(), GL_UNSIGNED_BYTE, W, H));
  testsupport::NullPageView otherView{session};
  auto other = std::make_unique<CDesignRenderer>(&otherView);
  ASSERT_EQ(other->create(W, H), 0);
  other.reset();
  OSMesaDestroyContext(shared);
  ASSERT_TRUE(OSMesaMakeCurrent(context, pixels.data(), GL_UNSIGNED_BYTE, W, H));
  EXPECT_TRUE(haloIsDrawn());
}

TEST_F(RendererTest, CreatingAgainReleasesAndRebuildsInTheCurrentContext) {
  // What a view does when its window hands it a new context: release in the old one, create in
  // the new one, and draw as before.
  block(-31, -26, {{1, 1, 2}});
  const QColor before = at(-25, 18);
  renderer->release();
  EXPECT_FALSE(renderer->isCreated());
  renderer->DrawFrame(false);
  EXPECT_EQ(renderer->PickAt(W / 2, H / 2, 3), kPickNothing);
  OSMesaContext fresh = OSMesaCreateContextExt(OSMESA_RGBA, 24, 8, 0, nullptr);
  ASSERT_NE(fresh, nullptr);
  ASSERT_TRUE(OSMesaMakeCurrent(fresh, pixels.data(), GL_UNSIGNED_BYTE, W, H));
  ASSERT_EQ(renderer->create(W, H), 0);
  EXPECT_TRUE(renderer->hasFont());
  EXPECT_EQ(at(-25, 18), before);
  renderer.reset();
  OSMesaDestroyContext(fresh);
  ASSERT_TRUE(OSMesaMakeCurrent(context, pixels.data(), GL_UNSIGNED_BYTE, W, H));
}

TEST_F(RendererTest, ALinkIsCulledOnlyWhenItsCurveCannotReachTheView) {
  // Both ends far outside the view, the curve straight through it: still drawn.
  // Off the grid lines: the curve runs at y = 12.
  const int a = block(-2000, -14, {{1, 2, 1}});
  const int b = block(2000 - 62, -14, {{1, 1, 2}});
  link(a, 1, b, 1);
  const QColor through = at(12, 12);
  EXPECT_GT(through.green(), through.red() + 60) << "the link across the view is missing";
  // The same link wholly above the view is not drawn, and the view shows its background there.
  common.setSavedRect(a, {-2000, 5000, -1938, 5052});
  common.setSavedRect(b, {1938, 5000, 2000, 5052});
  const QColor empty = at(12, 12);
  EXPECT_GT(empty.red(), 200);
  EXPECT_GT(empty.green(), 200);
}

// The spatial index decides what a frame visits; a full walk over the table is what it must agree
// with. After each edit, every view below looks and picks the same either way.
TEST_F(RendererTest, TheIndexDrawsAndPicksWhatAFullWalkDoes) {
  testsupport::NullPageView otherView{session};
  std::vector<int> blocks;
  for (int k = 0; k < 24; ++k) {
    const int left = (k % 6) * 160 - 480, top = (k / 6) * 120 - 240;
    blocks.push_back(block(left, top, {{1, 1, 2}, {2, 2, 1}}));
  }
  for (int k = 0; k + 1 < 24; ++k) link(blocks[k], 2, blocks[k + 1], 1);
  const int box = groupBox(-500, -260, 400, 300);
  const int elsewhere = block(0, 0, {{1, 1, 2}, {2, 2, 1}});
  common.record(elsewhere).hostView = &otherView;
  const int between = link(blocks[3], 2, elsewhere, 1);
  common.record(between).link.samePage = 0;

  const struct {
    float zoom, panX, panY;
  } views[] = {{1, 0, 0},      {0.25f, 0, 0}, {2, 250, -150},
               {5, -350, 200}, {1, 4000, 0},  {0.0625f, 0, 0}};
  struct Frame {
    std::vector<unsigned char> pixels;
    int drawn;
    std::vector<int> picks;
  };
  auto frame = [&](bool fullWalk) {
    renderer->setFullWalk(fullWalk);
    renderer->DrawFrame(true);
    glFinish();
    Frame f{pixels, renderer->drawnCount(), {}};
    for (int y = 5; y < H; y += 29)
      for (int x = 5; x < W; x += 31) f.picks.push_back(renderer->PickAt(x, y, 3));
    renderer->setFullWalk(false);
    return f;
  };
  auto expectSameAsWalk = [&](const char* what) {
    for (const auto& v : views) {
      renderer->setTransform(v.zoom, v.panX, v.panY);
      const Frame walked = frame(true), indexed = frame(false);
      const auto where = testing::Message() << what << " at zoom " << v.zoom << ", pan " << v.panX;
      EXPECT_TRUE(indexed.pixels == walked.pixels) << where;
      EXPECT_EQ(indexed.drawn, walked.drawn) << where;
      EXPECT_EQ(indexed.picks, walked.picks) << where;
    }
  };
  const struct {
    const char* what;
    std::function<void()> edit;
  } edits[] = {
      {"as built", [] {}},
      {"a selection numbering its links",
       [&] {
         common.select(blocks[2]);
         common.select(blocks[9]);
         common.select(box);
       }},
      {"a selected block moved across the page",
       [&] {
         common.setSavedRect(blocks[9], {300, 200, 362, 252});
       }},
      {"a drag of the selection in many steps",
       [&] {
         for (int step = 1; step <= 30; ++step)
           for (const int k : {2, 9})
             common.setSavedRect(blocks[k],
                                 {-400 + step * 20, k * 10, -338 + step * 20, k * 10 + 52});
       }},
      {"a block added over the others",
       [&] {
         blocks.push_back(block(-80, -60, {{1, 1, 2}}));
       }},
      {"a link following the mouse",
       [&] {
         const int l = link(blocks[0], 2, blocks[0], 1);
         common.record(l).link.beingDrawn = 1;
         renderer->setMouse(W / 2 + 40, H / 2 - 30);
       }},
      {"the link given up", [&] { common.removeRecord(common.recordCount() - 1); }},
      {"a block deleted", [&] { common.neutralise(blocks[4]); }},
      {"the group box resized",
       [&] {
         common.setSavedRect(box, {-200, -100, 300, 250});
       }},
      {"so many moves that the log starts over",
       [&] {
         for (int n = 0; n < 200; ++n)
           for (const int b : blocks)
             common.setSavedRect(b, {n - 500 + b * 7, b * 3, n - 438 + b * 7, b * 3 + 52});
       }},
      {"the table emptied and built again",
       [&] {
         common.clear();
         blocks.clear();
         for (int k = 0; k < 6; ++k)
           blocks.push_back(block(k * 90 - 270, 40, {{1, 1, 2}, {2, 2, 1}}));
         for (int k = 0; k + 1 < 6; ++k) link(blocks[k], 2, blocks[k + 1], 1);
         common.select(blocks[1]);
       }},
  };
  for (const auto& e : edits) {
    e.edit();
    expectSameAsWalk(e.what);
  }
}

// A frame sends its plain curves and small-zoom block bodies in batches; sent one by one, as
// before, every pixel is the same.
TEST_F(RendererTest, BatchedFramesLookLikeFramesSentOneByOne) {
  testsupport::NullPageView otherView;
  std::vector<int> blocks;
  for (int k = 0; k < 40; ++k) {
    const int left = (k % 8) * 110 - 440, top = (k / 8) * 84 - 200;
    blocks.push_back(block(left, top, {{1, 1, 2}, {2, 2, 1}}));
  }
  // Overlapping blocks, a wide one, one in the debug window, curves of both orders.
  blocks.push_back(block(-420, -190, {{1, 1, 2}, {2, 2, 1}}));
  const int wide = block(100, 300, {{1, 1, 2}, {2, 2, 1}});
  common.setSavedRect(wide, {100, 300, 280, 352});
  common.record(wide).isDebug = true;
  for (int k = 0; k + 1 < static_cast<int>(blocks.size()); ++k)
    link(blocks[k], 2, blocks[(k * 7 + 3) % blocks.size()], 1);
  link(wide, 2, blocks[0], 1);
  const int elsewhere = block(0, 0, {{1, 1, 2}, {2, 2, 1}});
  common.record(elsewhere).hostView = &otherView;
  common.record(link(blocks[5], 2, elsewhere, 1)).link.samePage = 0;
  common.select(blocks[2]);
  common.select(blocks[17]);
  common.select(wide);
  for (const float zoom : {0.0625f, 0.125f, 0.25f, 0.5f, 1.0f, 2.0f}) {
    renderer->setTransform(zoom, 30, -20);
    renderer->setUnbatched(true);
    renderer->DrawFrame(true);
    glFinish();
    const std::vector<unsigned char> oneByOne = pixels;
    renderer->setUnbatched(false);
    renderer->DrawFrame(true);
    glFinish();
    EXPECT_TRUE(pixels == oneByOne) << "at zoom " << zoom;
  }
}

// Below zoom 0.5 icons come from the renderer's atlas as textured quads; they land on the pixels a
// pixel transfer at the same raster position gives: the image's corner at the nearest whole pixel,
// each pixel showing the icon's texel under its centre.
TEST_F(RendererTest, SmallIconsShowTheTexelsUnderTheirPixels) {
  const int r = block(0, 0, {});
  const std::vector<std::uint8_t>& icon = componentIconPixels(common.record(r).progId);
  for (const float zoom : {0.25f, 0.125f, 0.0625f}) {
    // The icon's corner (15, 10 into the block) 4.75 pixels right of the centre and 4.25 up: it
    // starts at the pixel 5 right and 4 up.
    const int left = static_cast<int>(4.75f / zoom) - 15, top = static_cast<int>(4.25f / zoom) - 10;
    common.setSavedRect(r, {left, top, left + 62, top + 52});
    renderer->setTransform(zoom, 0, 0);
    renderer->DrawFrame(true);
    glFinish();
    const int x0 = W / 2 + 5, y0 = H / 2 + 4, side = static_cast<int>(kIconSize * zoom);
    int opaque = 0;
    for (int ky = 0; ky < side; ++ky)
      for (int kx = 0; kx < side; ++kx) {
        const int tx = static_cast<int>((kx + 0.5f) / zoom),
                  ty = static_cast<int>((ky + 0.5f) / zoom);
        const std::uint8_t* texel = &icon[static_cast<std::size_t>(ty * kIconSize + tx) * 4];
        if (texel[3] != 255) continue;  // blended with the block's fill
        ++opaque;
        const unsigned char* p = &pixels[static_cast<std::size_t>((y0 + ky) * W + x0 + kx) * 4];
        EXPECT_EQ(QColor(p[0], p[1], p[2]), QColor(texel[0], texel[1], texel[2]))
            << "at zoom " << zoom << ", pixel " << kx << ", " << ky;
      }
    EXPECT_GT(opaque, side * side / 4) << "at zoom " << zoom;
  }
}

// Every icon gets a place of its own in the atlas, holding its pixels, until there is no room: then
// it is refused (and drawn as pixels).
TEST_F(RendererTest, TheIconAtlasGivesEachIconItsOwnPlaceUntilItIsFull) {
  IconAtlas atlas;
  std::vector<std::vector<std::uint8_t>> icons;
  for (int k = 0; k < 226; ++k) {
    icons.emplace_back(static_cast<std::size_t>(kIconSize * kIconSize * 4));
    for (std::size_t i = 0; i < icons.back().size(); ++i)
      icons.back()[i] = static_cast<std::uint8_t>(k * 7 + i % 251);
  }
  std::vector<IconAtlas::Slot> places;
  for (int k = 0; k < 225; ++k) {
    IconAtlas::Slot slot;
    ASSERT_TRUE(atlas.slot(icons[static_cast<std::size_t>(k)], slot)) << k;
    places.push_back(slot);
  }
  IconAtlas::Slot slot;
  EXPECT_FALSE(atlas.slot(icons.back(), slot));
  EXPECT_FALSE(atlas.slot(std::vector<std::uint8_t>(16), slot));  // not an icon's size
  ASSERT_TRUE(atlas.slot(icons[3], slot));
  EXPECT_EQ(slot.s1, places[3].s1);
  EXPECT_EQ(slot.t1, places[3].t1);
  std::vector<std::uint8_t> texture(
      static_cast<std::size_t>(IconAtlas::kSide * IconAtlas::kSide * 4));
  atlas.bind();
  glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, texture.data());
  for (int k = 0; k < 225; ++k) {
    const IconAtlas::Slot& s = places[static_cast<std::size_t>(k)];
    EXPECT_NEAR((s.s2 - s.s1) * IconAtlas::kSide, kIconSize, 1e-3) << k;
    EXPECT_NEAR((s.t2 - s.t1) * IconAtlas::kSide, kIconSize, 1e-3) << k;
    const int x = static_cast<int>(s.s1 * IconAtlas::kSide),
              y = static_cast<int>(s.t1 * IconAtlas::kSide);
    bool same = true;
    for (int row = 0; row < kIconSize; ++row)
      same = same &&
             std::equal(
                 &icons[static_cast<std::size_t>(k)][static_cast<std::size_t>(row * kIconSize * 4)],
                 &icons[static_cast<std::size_t>(k)]
                       [static_cast<std::size_t>((row + 1) * kIconSize * 4)],
                 &texture[static_cast<std::size_t>(((y + row) * IconAtlas::kSide + x) * 4)]);
    EXPECT_TRUE(same) << "icon " << k;
  }
  glBindTexture(GL_TEXTURE_2D, 0);
  atlas.release();
}
