#include "components/measurement/trace/tracepainter.h"

#include <QImage>
#include <QPainter>
#include <QPolygonF>
#include <algorithm>
#include <cmath>

namespace measurement {

namespace {

// The painter's image when its pixels can be written directly: a 32-bit image, no transform,
// and the area inside it.
QImage* directPixels(QPainter& painter, const QRect& area) {
  auto* image = dynamic_cast<QImage*>(painter.device());
  if (!image || !painter.transform().isIdentity() || painter.hasClipping()) return nullptr;
  const QImage::Format f = image->format();
  if (f != QImage::Format_RGB32 && f != QImage::Format_ARGB32 &&
      f != QImage::Format_ARGB32_Premultiplied)
    return nullptr;
  return image->rect().contains(area) ? image : nullptr;
}

}  // namespace

TraceScale autoScale(std::span<const std::span<const float>> traces) {
  double lo = INFINITY, hi = -INFINITY;
  for (std::span<const float> t : traces)
    for (float v : t)
      if (std::isfinite(v)) lo = std::min<double>(lo, v), hi = std::max<double>(hi, v);
  if (!(lo <= hi)) return {};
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
  if (n > static_cast<std::size_t>(width) * 2) {
    // One vertical span per pixel column, from its minimum to its maximum, widened to reach the
    // previous column's last sample so the trace stays connected. Filled spans cost a fraction
    // of stroking the same zig-zag as a polyline.
    QImage* pixels = directPixels(painter, area);
    const QRgb rgb = colour.rgb();
    // bits() once: scanLine() checks for sharing on every call.
    uchar* const bits = pixels ? pixels->bits() : nullptr;
    const qsizetype stride = pixels ? pixels->bytesPerLine() : 0;
    double previous = NAN;
    for (int x = 0; x < width; ++x) {
      const std::size_t from = n * static_cast<std::size_t>(x) / static_cast<std::size_t>(width);
      const std::size_t to =
          std::max(from + 1, n * static_cast<std::size_t>(x + 1) / static_cast<std::size_t>(width));
      double lo = previous, hi = previous;
      for (std::size_t i = from; i < to; ++i) {
        const float v = points[i];
        if (!std::isfinite(v)) continue;
        lo = std::isnan(lo) ? v : std::min<double>(lo, v);
        hi = std::isnan(hi) ? v : std::max<double>(hi, v);
        previous = v;
      }
      if (std::isnan(lo)) continue;
      const int top = static_cast<int>(yOf(hi)), bottomY = static_cast<int>(yOf(lo));
      if (pixels) {
        // Straight into the image: the painter's span filling costs more than the pixels.
        const int column = area.left() + x;
        for (int y = top; y <= bottomY; ++y)
          reinterpret_cast<QRgb*>(bits + y * stride)[column] = rgb;
      } else {
        painter.fillRect(area.left() + x, top, 1, bottomY - top + 1, colour);
      }
    }
    return;
  }
  QPolygonF line;
  line.reserve(static_cast<qsizetype>(n));
  const double dx = static_cast<double>(width - 1) / static_cast<double>(n - 1);
  for (std::size_t i = 0; i < n; ++i)
    if (std::isfinite(points[i])) line << QPointF(area.left() + i * dx, yOf(points[i]));
  painter.setPen(QPen(colour, 0));
  painter.drawPolyline(line);
}

}  // namespace measurement
