#pragma once
// The pure geometry of the design view: where things are drawn, independent of OpenGL.

#include <QString>
#include <array>
#include <cstdint>
#include <functional>
#include <vector>

namespace project {
class CCommon;
class ComponentRecord;
struct ContactSlot;
}  // namespace project

namespace render {

struct PointF {
  float x = 0, y = 0;
  friend bool operator==(const PointF&, const PointF&) = default;
};

// A rectangle in world units (y up).
struct WorldRect {
  float left = 0, bottom = 0, right = 0, top = 0;
  WorldRect grown(float by) const { return {left - by, bottom - by, right + by, top + by}; }
  // Edges count as touching.
  bool touches(const WorldRect& o) const {
    return right >= o.left && left <= o.right && top >= o.bottom && bottom <= o.top;
  }
};

// The view's transform: zoom, pan and client size.
struct ViewTransform {
  float zoom = 1;
  float panX = 0, panY = 0;
  int width = 0, height = 0;

  PointF worldToClient(float x, float y) const;
  PointF clientToWorld(float sx, float sy) const;
  // x from (panX − W/2)/zoom to (panX + W/2)/zoom, y from −(panY + H/2)/zoom to −(panY − H/2)/zoom.
  void visibleWorld(float& left, float& bottom, float& right, float& top) const;
  WorldRect visibleRect() const;
  // The world point at the corner of window pixels nearest to (x, y), halves rounded up: where the
  // GL puts an image whose raster position is (x, y).
  PointF pixelCorner(float x, float y) const;
};

// The world's extent and grid.
inline constexpr int kWorldHalfWidth = 6000;
inline constexpr int kWorldHalfHeight = 4242;
// Major grid step at a zoom: 1000 at 0.125, 2000 at 0.0625, 250 otherwise; minor is a tenth.
int majorGridStep(float zoom);

// Whether a record's rectangle is drawn: its centre inside the visible rectangle enlarged by half
// its width and height.
bool isVisible(const ViewTransform& view, int left, int top, int width, int height);

// Contact position in the block's own frame, by side.
PointF contactPosition(int side, float yFraction, float width, float height, bool& known);
// A link end: (left + w × x fraction, top + h × y fraction) of the contact.
PointF linkEndPoint(const project::ComponentRecord& record, int contact);
// A link's end records, and then their contact slots, are scattered over the table: walks over
// links ask for them a few links ahead, in these two steps.
void prefetchLinkEnds(const project::CCommon& common, int first, int second);
void prefetchLinkSlots(const project::CCommon& common, int first, int firstContact, int second,
                       int secondContact);

// Control points of a link curve (4 or 7), already mapped back to x and y. A fixed array: every
// link of the page needs them in every frame, to be drawn or culled.
class ControlPoints {
 public:
  ControlPoints(std::initializer_list<PointF> points);
  std::size_t size() const { return static_cast<std::size_t>(m_count); }
  const PointF& operator[](std::size_t i) const { return m_points[i]; }
  const PointF* begin() const { return m_points.data(); }
  const PointF* end() const { return m_points.data() + m_count; }
  const PointF& front() const { return m_points[0]; }
  const PointF& back() const { return m_points[static_cast<std::size_t>(m_count - 1)]; }
  // The bounds of their hull, which holds the whole curve.
  WorldRect bounds() const;

 private:
  std::array<PointF, 7> m_points{};
  int m_count = 0;
};
ControlPoints linkControlPoints(PointF start, PointF end, bool horizontal);
// A rectangle that holds every control point of a link between the two ends, either way routed
// (they stay within 80 units of the ends along the link and 100 across).
WorldRect linkCurveReach(PointF start, PointF end);
// The anchor of a link's number label.
PointF linkLabelAnchor(const ControlPoints& controlPoints);
// The curve through the control points evaluated at 38 parameters i/37.
std::vector<PointF> evaluateBezier(const ControlPoints& controlPoints, int samples = 38);

// A link's line is 3 × zoom pixels wide. At least a pixel wide, a curve is drawn as
// kCurveSegments straight segments. A thinner line is an overview of the page: its curve gets only
// as many segments as keep every point of it within a quarter pixel of its chords (a straight
// link is one segment, a curve a few pixels across a few).
inline constexpr int kCurveSegments = 37;
bool isHairline(float zoom);
int curveSegments(const ControlPoints& controlPoints, float zoom);

// How far past its control points' bounds a link curve may draw, in world units: its number label
// (a box 12 out, a number that may be a little wider) and the line, 3 × zoom pixels wide but never
// under one pixel, smoothed by one more.
float linkReach(float zoom);
// The rectangle a page flag at a link end covers (input flags lie left of the contact, output
// flags right of it; either way within 100 units and 8 up or down).
WorldRect pageFlagBounds(PointF end);

// Breaks a label into lines no wider than maxWidth (scaled widths), at the last space passed; a
// word wider than the limit stays whole. At most the first 255 characters count.
std::vector<QString> breakLabel(const QString& text, float scale, float maxWidth,
                                const std::function<float(const QString&)>& width);

// The renderer's own contact markers.
struct MarkerStyle {
  const char* letter;
  std::uint32_t line, fill;
  bool diamond;
  bool drawn;
};
const MarkerStyle& markerStyle(int type);

// The depths of one block among the `count` blocks of a frame, `rank` in table order: a block
// draws its layers at z 1 … 5, placed at offset + scale · z. Of overlapping blocks the earlier
// one is on top (as equal depths would have it: the first fill drawn stays); each block gets a
// band of its own, the earliest nearest, so that no part of a block shows through one above it
// and the nearest hit of a pick is the block that is seen. The bands stay within z 1 … 5, where
// a lone block's layers are; past about 1 600 blocks they keep a step the depth buffer still
// tells apart and reach further up.
struct DepthBand {
  float offset;
  float scale;
};
DepthBand blockDepthBand(int rank, int count);
inline constexpr float kMinBlockLayerStep = 5e-4f;

// Pick codes: record index × 1000 + part.
inline constexpr int kPickNothing = -1;
inline int pickCode(int record, int part) {
  return record * 1000 + part;
}

}  // namespace render
