#pragma once
// Drawing of sampled traces into a rectangle (the oscilloscope's and the spectrum's faces),
// without widgets. Traces longer than the rectangle is wide are reduced to the minimum and
// maximum of each pixel column, so the cost follows the width, not the number of points, and no
// peak is lost.

#include <QColor>
#include <QRect>
#include <span>
#include <vector>

class QPainter;

namespace measurement {

struct TraceScale {
  double minimum = -1;
  double maximum = 1;
};

// The range of all finite values of the traces, widened a little; [-1, 1] when there are none.
TraceScale autoScale(std::span<const std::span<const float>> traces);

// The colour of trace i (of four).
QColor traceColour(int i);

// Grid (10 × 8 divisions) and frame on a dark background.
void paintGrid(QPainter& painter, const QRect& area);
// One trace across the whole width; values outside the scale are clipped to the area.
void paintTrace(QPainter& painter, const QRect& area, std::span<const float> points,
                const TraceScale& scale, const QColor& colour);

}  // namespace measurement
