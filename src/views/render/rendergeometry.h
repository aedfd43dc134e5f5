#pragma once
// The pure geometry of the design view: where things are drawn, independent of OpenGL.

#include <QString>
#include <cstdint>
#include <functional>
#include <vector>

namespace project {
class ComponentRecord;
struct ContactSlot;
}  // namespace project

namespace render {

struct PointF {
  float x = 0, y = 0;
  friend bool operator==(const PointF&, const PointF&) = default;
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

// Control points of a link curve (4 or 7), already mapped back to x and y.
std::vector<PointF> linkControlPoints(PointF start, PointF end, bool horizontal);
// The anchor of a link's number label.
PointF linkLabelAnchor(const std::vector<PointF>& controlPoints);
// The curve through the control points evaluated at 38 parameters i/37.
std::vector<PointF> evaluateBezier(const std::vector<PointF>& controlPoints, int samples = 38);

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

// Pick codes: record index × 1000 + part.
inline constexpr int kPickNothing = -1;
inline int pickCode(int record, int part) {
  return record * 1000 + part;
}

}  // namespace render
