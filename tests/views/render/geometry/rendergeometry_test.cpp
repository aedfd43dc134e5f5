#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "views/render/geometry/rendergeometry.h"

using namespace render;

TEST(RenderGeometry, GridStepsFollowTheZoom) {
  const struct {
    float zoom;
    int step;
  } cases[] = {{0.0625f, 2000}, {0.125f, 1000}, {0.25f, 250},    {0.5f, 250},
               {1, 250},        {5, 250},       {0.1255f, 1000}, {0.127f, 250}};
  for (const auto& c : cases) EXPECT_EQ(majorGridStep(c.zoom), c.step) << c.zoom;
}

TEST(RenderGeometry, WorldAndClientPointsMapBothWays) {
  ViewTransform v{2, 30, -40, 800, 600};
  const PointF s = v.worldToClient(10, 20);
  EXPECT_FLOAT_EQ(s.x, 400 + 20 - 30);
  EXPECT_FLOAT_EQ(s.y, 300 - 40 + 40);
  const PointF w = v.clientToWorld(s.x, s.y);
  EXPECT_FLOAT_EQ(w.x, 10);
  EXPECT_FLOAT_EQ(w.y, 20);
}

TEST(RenderGeometry, CullingTestsTheCentreAgainstTheEnlargedVisibleRectangle) {
  ViewTransform v{1, 0, 0, 200, 100};  // x -100 … 100, y -50 … 50
  EXPECT_TRUE(isVisible(v, 0, 0, 10, 10));
  EXPECT_TRUE(isVisible(v, 95, 0, 10, 10));    // centre 100 < 100 + 5
  EXPECT_FALSE(isVisible(v, 100, 0, 10, 10));  // centre 105 is not below 105
  EXPECT_TRUE(isVisible(v, -110, 0, 10, 10));  // centre −105 is the inclusive lower bound
  EXPECT_FALSE(isVisible(v, -111, 0, 10, 10));
  EXPECT_FALSE(isVisible(v, 0, 60, 10, 10));
}

TEST(RenderGeometry, LinkControlPointsByHowFarTheEndLiesAhead) {
  auto points = [](float dx, float dy) { return linkControlPoints({0, 0}, {dx, dy}, true); };
  EXPECT_EQ(points(36, 10).size(), 4u);
  EXPECT_EQ(points(35, 10).size(), 7u);
  EXPECT_EQ(points(0, 10).size(), 7u);
  const auto cubic = points(100, 40);
  EXPECT_EQ(cubic[1], (PointF{75, 0}));
  EXPECT_EQ(cubic[2], (PointF{25, 40}));
  const auto near = points(10, 40);
  EXPECT_EQ(near[2], (PointF{20, 20}));  // o + 30 − t at the mid cross line
  const auto far = points(-100, 141);
  EXPECT_EQ(far[2], (PointF{50, 70.5f}));
  EXPECT_EQ(far[4], (PointF{-150, 70.5f}));
  const auto bent = points(-100, 140);
  EXPECT_EQ(bent[2], (PointF{25, 100}));
  EXPECT_EQ(bent[4], (PointF{-125, 40}));
  // Vertical links run along −y, the cross axis is x.
  const auto down = linkControlPoints({0, 0}, {10, -100}, false);
  ASSERT_EQ(down.size(), 4u);
  EXPECT_EQ(down[1], (PointF{0, -75}));
  EXPECT_EQ(down[3], (PointF{10, -100}));
  EXPECT_EQ(linkLabelAnchor(cubic), (PointF{50, 20}));
  EXPECT_EQ(linkLabelAnchor(near), near[3]);
  const auto curve = evaluateBezier(cubic);
  ASSERT_EQ(curve.size(), 38u);
  EXPECT_EQ(curve.front(), cubic.front());
  EXPECT_EQ(curve.back(), cubic.back());
}

TEST(RenderGeometry, ALinkCurveStaysInsideItsControlPointBoundsAndTheReachOfItsEnds) {
  // Forward, near, backward far apart and backward close, horizontal and vertical.
  const struct {
    PointF end;
    bool horizontal;
  } cases[] = {{{300, 80}, true}, {{20, -60}, true},   {{-250, 400}, true},
               {{-90, 30}, true}, {{40, -300}, false}, {{-70, 120}, false},
               {{10, 500}, true}, {{45, 20}, true},    {{-130, -120}, false}};
  for (const auto& c : cases) {
    const ControlPoints points = linkControlPoints({10, 20}, c.end, c.horizontal);
    const WorldRect bounds = points.bounds();
    // Links are culled by their ends before the curve is made: the ends' reach holds the hull.
    const WorldRect reach = linkCurveReach({10, 20}, c.end);
    EXPECT_TRUE(reach.left <= bounds.left && reach.right >= bounds.right &&
                reach.bottom <= bounds.bottom && reach.top >= bounds.top)
        << c.end.x << "," << c.end.y;
    for (const PointF& p : evaluateBezier(points, 200)) {
      EXPECT_GE(p.x, bounds.left) << c.end.x << "," << c.end.y;
      EXPECT_LE(p.x, bounds.right) << c.end.x << "," << c.end.y;
      EXPECT_GE(p.y, bounds.bottom) << c.end.x << "," << c.end.y;
      EXPECT_LE(p.y, bounds.top) << c.end.x << "," << c.end.y;
    }
  }
  // The reach covers the number label (12 out) and a line never thinner than a pixel.
  EXPECT_GE(linkReach(5), 12 + 7.5f / 5);
  EXPECT_GE(linkReach(0.0625f), 12 + 1.5f / 0.0625f);
  const WorldRect view = ViewTransform{1, 0, 0, 200, 100}.visibleRect();
  EXPECT_TRUE((WorldRect{100, 0, 300, 10}).touches(view));  // edges touch
  EXPECT_FALSE((WorldRect{100.5f, 0, 300, 10}).touches(view));
  EXPECT_TRUE((WorldRect{100.5f, 0, 300, 10}).grown(1).touches(view));
}

// A line thinner than a pixel (3 × zoom) belongs to an overview: its curve gets only the segments
// that keep the drawn chords within a quarter pixel of it; at a readable size it keeps them all.
TEST(RenderGeometry, HairlineCurvesGetTheSegmentsTheirSizeOnScreenNeeds) {
  auto distanceToChords = [](PointF p, const std::vector<PointF>& chords) {
    float best = 1e30f;
    for (std::size_t i = 0; i + 1 < chords.size(); ++i) {
      const PointF a = chords[i], b = chords[i + 1];
      const float dx = b.x - a.x, dy = b.y - a.y, squared = dx * dx + dy * dy;
      const float t =
          squared > 0 ? std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / squared, 0.f, 1.f) : 0;
      best = std::min(best, std::hypot(a.x + t * dx - p.x, a.y + t * dy - p.y));
    }
    return best;
  };
  // Ahead, near, behind far apart and close, a long sweep, horizontal and vertical; then straight.
  const struct {
    PointF end;
    bool horizontal;
    int mostAtSixteenth;  // segments at zoom 1/16
  } links[] = {{{300, 80}, true, 6},    {{20, -60}, true, 10},  {{-250, 400}, true, 20},
               {{-90, 30}, true, 12},   {{40, -300}, false, 6}, {{-70, 120}, false, 14},
               {{4000, 900}, true, 24}, {{100, 40}, true, 4},   {{300, 20}, true, 1},
               {{60, 20}, true, 1},     {{10, -500}, false, 1}};
  for (const auto& link : links) {
    const ControlPoints points = linkControlPoints({10, 20}, link.end, link.horizontal);
    const auto where = testing::Message() << "to " << link.end.x << ", " << link.end.y;
    for (const float zoom : {5.f, 1.f, 0.5f, 0.34f})
      EXPECT_EQ(curveSegments(points, zoom), kCurveSegments) << where << " at " << zoom;
    int atLargerZoom = kCurveSegments;
    for (const float zoom : {0.25f, 0.125f, 0.0625f}) {
      const int n = curveSegments(points, zoom);
      EXPECT_GE(n, 1) << where << " at " << zoom;
      EXPECT_LE(n, atLargerZoom) << where << " at " << zoom;
      atLargerZoom = n;
      if (n == kCurveSegments) continue;  // as at a readable size
      const std::vector<PointF> chords = evaluateBezier(points, n + 1);
      float farthest = 0;
      for (const PointF& p : evaluateBezier(points, 2000))
        farthest = std::max(farthest, distanceToChords(p, chords));
      EXPECT_LE(farthest * zoom, 0.25f) << where << " at " << zoom << ", " << n << " segments";
    }
    EXPECT_LE(atLargerZoom, link.mostAtSixteenth) << where;
  }
}

TEST(RenderGeometry, LabelsBreakAtTheLastSpaceBeforeTheLimit) {
  auto width = [](const QString& t) { return 10.f * static_cast<float>(t.size()); };
  auto lines = [&](const char* text, float maxWidth) {
    std::vector<std::string> out;
    for (const QString& l : breakLabel(QString::fromLatin1(text), 1, maxWidth, width))
      out.push_back(l.toStdString());
    return out;
  };
  EXPECT_EQ(lines("Longcaptionwithoutspaces", 50),
            (std::vector<std::string>{"Longcaptionwithoutspaces"}));
  EXPECT_EQ(lines("aaa bbb ccc", 75), (std::vector<std::string>{"aaa bbb", " ccc"}));
  EXPECT_EQ(lines("aaa bbb ccc", 1000), (std::vector<std::string>{"aaa bbb ccc"}));
  EXPECT_TRUE(lines("", 10).empty());
  EXPECT_EQ(breakLabel(QString(300, u'x'), 1, 1e9f, width).front().size(), 255);
}

TEST(RenderGeometry, MarkersByType) {
  for (int t : {9, 10, 15, 16, 0, 27}) EXPECT_FALSE(markerStyle(t).drawn) << t;
  EXPECT_TRUE(markerStyle(19).diamond);
  EXPECT_STREQ(markerStyle(25).letter, "D");
  EXPECT_EQ(markerStyle(26).fill, 0xC0FFC0u);
  bool known;
  EXPECT_EQ(contactPosition(5, 0.3f, 62, 52, known), (PointF{31, 52}));
  EXPECT_EQ(contactPosition(2, 0.25f, 62, 52, known), (PointF{62, 13}));
  contactPosition(3, 0.5f, 62, 52, known);
  EXPECT_FALSE(known);
}

// Each block of a frame lies in a depth band of its own, the earlier nearer; the bands stay where
// a lone block's layers are (z 1 … 5) while the depth buffer can still tell their layers apart.
TEST(RenderGeometry, BlocksStackInBandsOfTheirOwnTheEarlierNearer) {
  const DepthBand lone = blockDepthBand(0, 1);
  EXPECT_FLOAT_EQ(lone.offset, 0);
  EXPECT_FLOAT_EQ(lone.scale, 1);
  for (const int count : {2, 3, 10, 1000, 1600, 5000}) {
    float below = 0;  // the highest layer of the block after
    for (int rank = count - 1; rank >= 0; --rank) {
      const DepthBand band = blockDepthBand(rank, count);
      const float lowest = band.offset + band.scale, highest = band.offset + 5 * band.scale;
      EXPECT_GT(lowest, below) << rank << " of " << count;
      EXPECT_GE(band.scale, kMinBlockLayerStep);
      below = highest;
      if (count <= 1600) {
        EXPECT_GE(lowest, 1 - 1e-4f) << rank << " of " << count;
        EXPECT_LE(highest, 5 + 1e-4f) << rank << " of " << count;
      }
    }
  }
}
