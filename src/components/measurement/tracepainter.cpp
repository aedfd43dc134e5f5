/*
 * Turns sampled floats into screen geometry: autoScale() derives a range from the data, and
 * paintTrace() maps a trace through such a range into a polyline. One scale can serve several
 * traces, which then share a vertical axis. The grid fills its whole area, so it has to be painted
 * before the traces. Nothing is kept between calls.
 */
#include "tracepainter.h"

#include <QPainter>
#include <QPolygonF>
#include <algorithm>
#include <cmath>

namespace measurement {

TraceScale autoScale(std::span<const std::span<const float>> traces) {
  double lo = INFINITY, hi = -INFINITY;
  for (std::span<const float> t : traces)
    for (float v : t)
      if (std::isfinite(v)) lo = std::min<double>(lo, v), hi = std::max<double>(hi, v);
  // Without a finite value lo stays +inf and hi −inf, so the default scale is returned.
  if (!(lo <= hi)) return {};
  // A range 0 … 10 gets 0.5 on each side, a flat trace at 50 gets 5, and one at 0 gets 1; the span
  // stays above zero, which paintTrace() demands.
  const double pad = hi > lo ? (hi - lo) * 0.05 : std::max(1.0, std::fabs(hi) * 0.1);
  return {lo - pad, hi + pad};
}

QColor traceColour(int i) {
  static const QColor colours[] = {QColor(255, 230, 0), QColor(0, 220, 255), QColor(255, 80, 200),
                                   QColor(90, 255, 90)};
  return colours[static_cast<std::size_t>(i) % std::size(colours)];
}

void paintGrid(QPainter& painter, const QRect& area) {
  painter.fillRect(area, QColor(16, 24, 20));
  painter.setPen(QPen(QColor(50, 80, 60), 0, Qt::DotLine));
  for (int i = 1; i < 10; ++i) {
    const int x = area.left() + area.width() * i / 10;
    painter.drawLine(x, area.top(), x, area.bottom());
  }
  for (int i = 1; i < 8; ++i) {
    const int y = area.top() + area.height() * i / 8;
    painter.drawLine(area.left(), y, area.right(), y);
  }
  painter.setPen(QPen(QColor(90, 130, 100), 0));
  // drawRect() draws its outline one pixel past the given width and height.
  painter.drawRect(area.adjusted(0, 0, -1, -1));
}

void paintTrace(QPainter& painter, const QRect& area, std::span<const float> points,
                const TraceScale& scale, const QColor& colour) {
  if (points.size() < 2 || area.width() < 2 || area.height() < 2) return;
  const double span = scale.maximum - scale.minimum;
  if (!(span > 0) || !std::isfinite(span)) return;
  const double top = area.top(), bottom = area.bottom();
  auto yOf = [&](double v) {
    const double y = bottom - (v - scale.minimum) / span * (bottom - top);
    return std::clamp(y, top, bottom);
  };
  const std::size_t n = points.size();
  const int width = area.width();
  QPolygonF line;
  // Up to two samples per column are joined directly, dx putting the last on the right edge.
  // Non-finite samples are left out, so the line bridges the gap.
  if (n <= static_cast<std::size_t>(width) * 2) {
    line.reserve(static_cast<qsizetype>(n));
    const double dx = static_cast<double>(width - 1) / static_cast<double>(n - 1);
    for (std::size_t i = 0; i < n; ++i)
      if (std::isfinite(points[i])) line << QPointF(area.left() + i * dx, yOf(points[i]));
  } else {
    line.reserve(width * 2);
    for (int x = 0; x < width; ++x) {
      // Integer bounds tile the samples without gap or overlap: 1000 points on 300 columns give 0
      // … 2, 3 … 5, and 996 … 999 at the end.
      const std::size_t from = n * static_cast<std::size_t>(x) / static_cast<std::size_t>(width);
      const std::size_t to =
          std::max(from + 1, n * static_cast<std::size_t>(x + 1) / static_cast<std::size_t>(width));
      float lo = INFINITY, hi = -INFINITY;
      for (std::size_t i = from; i < to; ++i)
        if (std::isfinite(points[i])) lo = std::min(lo, points[i]), hi = std::max(hi, points[i]);
      if (!(lo <= hi)) continue;
      line << QPointF(area.left() + x, yOf(lo)) << QPointF(area.left() + x, yOf(hi));
    }
  }
  painter.setPen(QPen(colour, 0));
  painter.drawPolyline(line);
}

}  // namespace measurement
