/*
 * Computes the geometry of the block diagram: view transforms, visibility, link curves, label
 * breaking, depth bands and marker styles. Nothing here draws or keeps changing state, so results
 * depend on the arguments alone. A link goes from two contacts to end points, from those to four
 * or seven Bezier control points, and from these to bounds, a label anchor, a segment count and
 * sampled points. World y runs up and client y runs down, hence the sign changes between them.
 * Several constants depend on each other, above all the control point offsets and the reach that
 * must cover them.
 */
#include "views/render/geometry/rendergeometry.h"

#include <algorithm>
#include <cmath>

#include "project/common.h"

namespace render {

// Pan is in pixels, applied after the zoom. In an 800 by 600 view at zoom 2 without pan, world
// (10, 10) lands on client (420, 280).
PointF ViewTransform::worldToClient(float x, float y) const {
  return {width / 2.0f + zoom * x - panX, height / 2.0f - zoom * y - panY};
}

// Inverse of worldToClient; zoom must not be zero.
PointF ViewTransform::clientToWorld(float sx, float sy) const {
  return {(sx - width / 2.0f + panX) / zoom, (-(sy - height / 2.0f) - panY) / zoom};
}

void ViewTransform::visibleWorld(float& left, float& bottom, float& right, float& top) const {
  left = (panX - width / 2.0f) / zoom;
  right = (panX + width / 2.0f) / zoom;
  bottom = -(panY + height / 2.0f) / zoom;
  top = -(panY - height / 2.0f) / zoom;
}

WorldRect ViewTransform::visibleRect() const {
  WorldRect r;
  visibleWorld(r.left, r.bottom, r.right, r.top);
  return r;
}

// Snaps a world point to the nearest whole pixel and returns that pixel position in world units,
// so that what is placed there starts on a pixel boundary at any zoom.
PointF ViewTransform::pixelCorner(float x, float y) const {
  // Window coordinates run from the bottom left corner, y up.
  const float wx = std::floor(width / 2.0f + zoom * x - panX + 0.5f),
              wy = std::floor(height / 2.0f + zoom * y + panY + 0.5f);
  return {(wx - width / 2.0f + panX) / zoom, (wy - height / 2.0f - panY) / zoom};
}

int majorGridStep(float zoom) {
  if (std::fabs(zoom - 0.125f) <= 0.00125f) return 1000;
  if (std::fabs(zoom - 0.0625f) <= 0.000625f) return 2000;
  return 250;
}

// Tests the box's centre against the view grown by half the box on each side. With a view from
// −400 to 400 and a width of 100, centres from −450 up to but not including 450 pass. The limits
// are truncated towards zero to whole units.
bool isVisible(const ViewTransform& view, int left, int top, int width, int height) {
  float l, b, r, t;
  view.visibleWorld(l, b, r, t);
  const int minX = static_cast<int>(l - width / 2.0f), maxX = static_cast<int>(r + width / 2.0f);
  const int minY = static_cast<int>(b - height / 2.0f), maxY = static_cast<int>(t + height / 2.0f);
  const float cx = left + width / 2.0f, cy = top + height / 2.0f;
  return cx >= minX && cx < maxX && cy >= minY && cy < maxY;
}

// The fraction counts only for sides 1 and 2; sides 5 and 6 use the middle of the edge. For any
// other side the point is a placeholder, so check `known` first.
PointF contactPosition(int side, float yFraction, float width, float height, bool& known) {
  known = true;
  switch (side) {
    case 1:
      return {0, height * yFraction};
    case 2:
      return {width, height * yFraction};
    case 5:
      return {width / 2, height};
    case 6:
      return {width / 2, 0};
    default:
      known = false;
      return {};
  }
}

PointF linkEndPoint(const project::ComponentRecord& r, int contact) {
  // Contacts count from 1, slots from 0: contact 1 reads slot 0, contact 100 slot 99, and any
  // number outside that range the extra slot 100.
  const project::ContactSlot& s = r.contacts[contact >= 1 && contact <= 100 ? contact - 1 : 100];
  const auto& rect = r.savedRect();
  return {rect.left + rect.width() * s.xFraction, rect.top + rect.height() * s.yFraction};
}

// Prefetching is only a hint to the cache: it changes timing, not results. This requests the parts
// of both records that are separate from the individual slots, which prefetchLinkSlots asks for.
void prefetchLinkEnds(const project::CCommon& common, int first, int second) {
  for (const int end : {first, second}) {
    if (!common.isValidIndex(end)) continue;
    const project::ComponentRecord& r = common.record(end);
    __builtin_prefetch(&r.savedRect());
    __builtin_prefetch(&r.selected);
    __builtin_prefetch(&r.contacts);
  }
}

void prefetchLinkSlots(const project::CCommon& common, int first, int firstContact, int second,
                       int secondContact) {
  if (common.isValidIndex(first))
    __builtin_prefetch(&common.record(first).contacts[firstContact - 1].xFraction);
  if (common.isValidIndex(second))
    __builtin_prefetch(&common.record(second).contacts[secondContact - 1].xFraction);
}

// Points beyond the capacity are dropped silently.
ControlPoints::ControlPoints(std::initializer_list<PointF> points) {
  for (const PointF& p : points)
    if (m_count < static_cast<int>(m_points.size())) m_points[static_cast<size_t>(m_count++)] = p;
}

// Starts from the first point, so the list must not be empty. A Bezier curve stays in the hull of
// its control points, so this box also holds the whole curve.
WorldRect ControlPoints::bounds() const {
  WorldRect r{front().x, front().y, front().x, front().y};
  for (const PointF& p : *this) {
    r.left = std::min(r.left, p.x), r.right = std::max(r.right, p.x);
    r.bottom = std::min(r.bottom, p.y), r.top = std::max(r.top, p.y);
  }
  return r;
}

ControlPoints linkControlPoints(PointF start, PointF end, bool horizontal) {
  // Work along the main axis (x, or −y for vertical links) and the cross axis.
  const float o = horizontal ? start.x : -start.y, m = horizontal ? end.x : -end.y;
  const float u = horizontal ? start.y : start.x, v = horizontal ? end.y : end.x;
  // t is how far the end lies ahead of the start along the main axis; negative means the link has
  // to run back.
  const float t = m - o, k = (u + v) / 2;
  auto at = [horizontal](float main, float cross) {
    return horizontal ? PointF{main, cross} : PointF{cross, -main};
  };
  // Enough room ahead: one cubic whose handles overlap. From 0 to 100 along the main axis they sit
  // at 75 and 25, which gives the S shape.
  if (t > 35)
    return {at(o, u), at(0.75f * m + 0.25f * o, u), at(0.25f * m + 0.75f * o, v), at(m, v)};
  // Too close for that S: the curve leaves forwards by 80 and arrives from 80 behind the end. With
  // o = 0 and m = 20 the main coordinates are 0, 80, 10, 10, 10, −60, 20.
  if (t >= 0)
    return {
        at(o, u),      at(o + 80, u), at(o + 30 - t, k), at((o + m) / 2, k), at(m - (30 - t), k),
        at(m - 80, v), at(m, v)};
  if (std::fabs(u - v) > 140)
    return {at(o, u),      at(o + 80, u), at(o + 50, k), at((o + m) / 2, k),
            at(m - 50, k), at(m - 80, v), at(m, v)};
  // Running back with little cross distance, the inner points are pushed 100 sideways so that the
  // loops stay open. With u = 0 and v = 40 the cross values are 0, 0, 100, 20, −60, 40, 40.
  const float s = u < v ? 1.f : -1.f;
  return {at(o, u),
          at(o + 80, u),
          at(o + 25, u + 100 * s),
          at((o + m) / 2, k),
          at(m - 25, v - 100 * s),
          at(m - 80, v),
          at(m, v)};
}

// Bounds a link from its ends alone, without building the curve. The margin covers
// linkControlPoints' largest offsets, 80 along the main axis and 100 across it; raise it if those
// grow.
WorldRect linkCurveReach(PointF a, PointF b) {
  return WorldRect{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)}
      .grown(100);
}

// Both shapes are symmetric about the centre between the ends, so this point lies on the curve at
// t = 0.5.
PointF linkLabelAnchor(const ControlPoints& c) {
  if (c.size() == 4) return {(c[1].x + c[2].x) / 2, (c[1].y + c[2].y) / 2};
  return c.size() > 3 ? c[3] : PointF{};
}

std::vector<PointF> evaluateBezier(const ControlPoints& c, int samples) {
  std::vector<PointF> out;
  const int n = static_cast<int>(c.size()) - 1;
  if (n < 0) return out;
  for (int i = 0; i < samples; ++i) {
    // Both ends are included; a single sample gives the start point.
    const float t = samples > 1 ? static_cast<float>(i) / (samples - 1) : 0;
    // de Casteljau: exact for any order.
    std::vector<PointF> p(c.begin(), c.end());
    for (int r = 1; r <= n; ++r)
      for (int j = 0; j <= n - r; ++j)
        p[j] = {p[j].x + (p[j + 1].x - p[j].x) * t, p[j].y + (p[j + 1].y - p[j].y) * t};
    out.push_back(p[0]);
  }
  return out;
}

// Link lines are 3 world units wide, so below zoom 1/3 they are thinner than a pixel.
bool isHairline(float zoom) {
  return 3 * zoom < 1;
}

namespace {

PointF lerp(PointF a, PointF b, float t) {
  return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
}

float squaredDistanceToSegment(PointF p, PointF a, PointF b) {
  const float dx = b.x - a.x, dy = b.y - a.y, squared = dx * dx + dy * dy;
  // Clamping keeps the nearest point within the segment; one of zero length counts as the point a.
  const float t =
      squared > 0 ? std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / squared, 0.f, 1.f) : 0.f;
  const float ex = a.x + t * dx - p.x, ey = a.y + t * dy - p.y;
  return ex * ex + ey * ey;
}

// Whether the curve over [t0, t1] stays within `tolerance` of its chord: it lies in the hull of
// its own control points there (de Casteljau's split), and so do they.
bool pieceIsFlat(const ControlPoints& c, float t0, float t1, float tolerance) {
  // The work arrays hold seven points, the most linkControlPoints makes. t1 must be above zero
  // because it divides t0 below.
  const int degree = static_cast<int>(c.size()) - 1;
  std::array<PointF, 7> work{}, left{}, piece{};
  std::copy(c.begin(), c.end(), work.begin());
  // The curve over [0, t1]: the first point of every level of the split at t1.
  left[0] = work[0];
  for (int r = 1; r <= degree; ++r) {
    for (int j = 0; j <= degree - r; ++j) work[j] = lerp(work[j], work[j + 1], t1);
    left[static_cast<std::size_t>(r)] = work[0];
  }
  // Of that, the part after t0: the last point of every level of the split at t0 / t1.
  const float s = t0 / t1;
  work = left;
  piece[static_cast<std::size_t>(degree)] = work[static_cast<std::size_t>(degree)];
  for (int r = 1; r <= degree; ++r) {
    for (int j = 0; j <= degree - r; ++j) work[j] = lerp(work[j], work[j + 1], s);
    piece[static_cast<std::size_t>(degree - r)] = work[static_cast<std::size_t>(degree - r)];
  }
  for (int k = 1; k < degree; ++k)
    if (squaredDistanceToSegment(piece[static_cast<std::size_t>(k)], piece[0],
                                 piece[static_cast<std::size_t>(degree)]) > tolerance * tolerance)
      return false;
  return true;
}

}  // namespace

int curveSegments(const ControlPoints& c, float zoom) {
  if (!isHairline(zoom) || c.size() < 3) return isHairline(zoom) ? 1 : kCurveSegments;
  const float tolerance = 0.25f / zoom;  // a quarter pixel
  // Takes the first count at which every piece is flat and gives up on a count at its first bent
  // piece. At zoom 0.25 the tolerance is one world unit.
  for (const int n : {1, 2, 3, 4, 5, 6, 8, 10, 12, 16, 20, 24, 30}) {
    bool flat = true;
    for (int i = 0; i < n && flat; ++i)
      flat = pieceIsFlat(c, static_cast<float>(i) / n, static_cast<float>(i + 1) / n, tolerance);
    if (flat) return n;
  }
  return kCurveSegments;
}

// The pixel part is divided by zoom, so the reach grows as the view zooms out: 22.5 units at zoom
// 1, but 35 at zoom 0.1.
float linkReach(float zoom) {
  const float halfLinePixels = std::max(3 * zoom, 1.f) / 2 + 1;
  return 20 + halfLinePixels / zoom;
}

WorldRect pageFlagBounds(PointF end) {
  return {end.x - 100, end.y - 8, end.x + 100, end.y + 8};
}

std::vector<QString> breakLabel(const QString& fullText, float scale, float maxWidth,
                                const std::function<float(const QString&)>& width) {
  std::vector<QString> lines;
  const QString text = fullText.left(255);
  if (text.isEmpty()) return lines;
  qsizetype start = 0, lastSpace = -1;
  for (qsizetype i = 0; i < text.size(); ++i) {
    // Measures the line up to but without character i. With 10 per character and a limit of 45,
    // "ab cd ef" becomes "ab", " cd" and " ef".
    const float w = width(text.mid(start, i - start)) * scale;
    // Breaks only at a space after the line's start, so a word wider than the limit stays whole
    // and a leading space makes no empty line.
    if (w > maxWidth && lastSpace > start) {
      lines.push_back(text.mid(start, lastSpace - start));
      start = lastSpace;  // the next line starts with that space
      lastSpace = -1;
    }
    if (text[i] == u' ') lastSpace = i;
  }
  lines.push_back(text.mid(start));
  return lines;
}

DepthBand blockDepthBand(int rank, int count) {
  count = std::max(count, 1);
  rank = std::clamp(rank, 0, count - 1);
  // A band spans five layer steps; the last block's lowest layer stays at z 1, the first block's
  // highest at z 5.
  const float step = std::max(kMinBlockLayerStep, std::min(1.0f, 4.0f / (5.0f * count - 1)));
  // Lower ranks get higher z. For five blocks the step is 1/6, and the first block's layers end at
  // 5. Once the minimum step takes over, the bands keep their distance and reach beyond 5.
  return {1 - step + static_cast<float>(count - 1 - rank) * 5 * step, step};
}

const MarkerStyle& markerStyle(int type) {
  static const MarkerStyle none{"", 0, 0, false, false};
  static const MarkerStyle styles[] = {
      {"F", 0x008000, 0xA6FFA6, false, true},   {"B", 0x000080, 0xA6A6FF, false, true},
      {"P", 0xFF9623, 0xFFDCB4, false, true},   {"C", 0x48B4AF, 0x9ED8D5, false, true},
      {"...", 0x00DC00, 0xE8FFE8, false, true}, {"T", 0x000000, 0xC0C0C0, false, true},
      {"A", 0xFF6A6A, 0xFFDFDF, false, true},   {"i", 0x30C4F4, 0xCDFAFF, true, true},
      {"A", 0x777639, 0xBABB5E, false, true},   {"E", 0x1DE6B5, 0xA0E6B5, false, true},
      {"D", 0x00A600, 0xC0FFC0, false, true},
  };
  // Each pair of types shares a row, picked by position, so new rows belong at the end of the
  // table. Types without a case, such as 9, 10, 15 and 16, get the empty style. The references
  // stay valid, as both tables are static.
  switch (type) {
    case 1:
    case 2:
      return styles[0];
    case 3:
    case 4:
      return styles[1];
    case 5:
    case 6:
      return styles[2];
    case 7:
    case 8:
      return styles[3];
    case 11:
    case 12:
      return styles[4];
    case 13:
    case 14:
      return styles[5];
    case 17:
    case 18:
      return styles[6];
    case 19:
    case 20:
      return styles[7];
    case 21:
    case 22:
      return styles[8];
    case 23:
    case 24:
      return styles[9];
    case 25:
    case 26:
      return styles[10];
    default:
      return none;
  }
}

}  // namespace render
