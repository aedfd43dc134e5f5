/*
 * Paints one trend scene from back to front: background, grid with labels, pens, then legend and
 * note. The pens are decimated first, because an automatic scale is taken from the resulting
 * columns, and the scale in turn fixes how values map to pixels for both grid and curves. Nothing
 * is kept between calls, so each paint works from the scene alone.
 */
#include "trendpainter.h"

#include <QDateTime>
#include <QLineF>
#include <algorithm>
#include <cmath>

#include "components/trend/core/decimation.h"
#include "components/trend/core/pencolours.h"
#include "components/trend/core/valueaxis.h"

namespace trend {

namespace {

constexpr int kLeftMargin = 52, kBottomMargin = 18, kTopMargin = 18, kRightMargin = 6;
constexpr int kMinTickPixels = 70;

// The tick step picks the format: the date for steps of a day or more, hours and minutes from one
// minute up, seconds below that.
QString timeLabel(std::int64_t timeMs, std::int64_t stepMs) {
  const QDateTime t = QDateTime::fromMSecsSinceEpoch(timeMs);
  if (stepMs >= 24LL * 3'600'000) return t.toString(QStringLiteral("dd.MM"));
  if (stepMs >= 60'000) {
    // Midnight says which day it is.
    if (t.time().hour() == 0 && t.time().minute() == 0) return t.toString(QStringLiteral("dd.MM"));
    return t.toString(QStringLiteral("HH:mm"));
  }
  return t.toString(QStringLiteral("HH:mm:ss"));
}

// Gives the value range to draw, with high above low on return for ordinary finite scales. Pens
// for which valueRange finds nothing are skipped; if none has values the range starts as 0 to 1.
void scaleOf(const TrendScene& scene, const std::vector<std::vector<Column>>& columns, double& low,
             double& high) {
  if (!scene.autoScale) {
    low = scene.minimum, high = scene.maximum;
  } else {
    bool any = false;
    for (const std::vector<Column>& pen : columns) {
      double l = 0, h = 0;
      if (!valueRange(pen, l, h)) continue;
      low = any ? std::min(low, l) : l;
      high = any ? std::max(high, h) : h;
      any = true;
    }
    if (!any) low = 0, high = 1;
    // Five percent of room on either side: values from 0 to 100 are shown on -5 to 105.
    const double pad = (high - low) * 0.05;
    low -= pad, high += pad;
  }
  // A flat line has no span, and yOf divides by it. A constant 5 is shown on 4 to 6.
  if (!(high > low)) {
    const double centre = std::isfinite(low) ? low : 0;
    low = centre - 1, high = centre + 1;
  }
}

}  // namespace

QColor penColour(int i) {
  return QColor::fromRgb(static_cast<QRgb>(penRgb(i)));
}

QRect plotArea(const QRect& area) {
  return area.adjusted(kLeftMargin, kTopMargin, -kRightMargin, -kBottomMargin);
}

void paintTrend(QPainter& painter, const QRect& area, const TrendScene& scene) {
  painter.fillRect(area, QColor(16, 24, 20));
  const QRect plot = plotArea(area);
  // Too small a plot gets the background alone; past this point width and height are at least 2.
  if (plot.width() <= 1 || plot.height() <= 1) return;
  const int width = plot.width();

  std::vector<std::vector<Column>> columns;
  columns.reserve(scene.pens.size());
  for (const PenView& pen : scene.pens)
    columns.push_back(
        decimate(pen.points, scene.window.fromMs(), scene.window.endMs(), width, scene.gapMs));
  double low = 0, high = 1;
  scaleOf(scene, columns, low, high);
  const double perValue = (plot.height() - 1) / (high - low);
  const auto yOf = [&](double v) {
    // Values off the scale are held one pixel outside the plot, below or above, where the clip set
    // for the pens hides them. This also keeps coordinates small for extreme values.
    return plot.bottom() - std::clamp((v - low) * perValue, -1.0, plot.height() + 0.0);
  };

  // The grid and its labels.
  const QColor grid(40, 64, 52), text(160, 200, 170);
  painter.setPen(grid);
  // drawRect with a thin pen covers one pixel more than the rectangle's size, hence the reduction
  // by one.
  painter.drawRect(plot.adjusted(0, 0, -1, -1));
  const std::int64_t step = tickStepMs(scene.window.spanMs(), width, kMinTickPixels);
  const QFontMetrics metrics = painter.fontMetrics();
  for (const AxisTick& tick : axisTicks(scene.window, width, kMinTickPixels, scene.utcOffsetS)) {
    const double x = plot.left() + tick.x;
    painter.setPen(grid);
    painter.drawLine(QLineF(x, plot.top(), x, plot.bottom()));
    painter.setPen(text);
    const QString label = timeLabel(tick.timeMs, step);
    const int w = metrics.horizontalAdvance(label);
    // The label is centred on its grid line but pushed inwards at the edges of the area.
    const int left = std::clamp(static_cast<int>(x) - w / 2, area.left(), area.right() - w);
    painter.drawText(QRect(left, plot.bottom() + 2, w + 2, kBottomMargin - 2),
                     Qt::AlignLeft | Qt::AlignVCenter, label);
  }
  const int valueLines = std::max(2, plot.height() / 40);
  for (const double v : valueTicks(low, high, valueLines)) {
    const double y = yOf(v);
    painter.setPen(grid);
    painter.drawLine(QLineF(plot.left(), y, plot.right(), y));
    painter.setPen(text);
    painter.drawText(QRectF(area.left() + 2, y - 8, kLeftMargin - 6, 16),
                     Qt::AlignRight | Qt::AlignVCenter, QString::number(v, 'g', 6));
  }

  // The pens: a stroke from minimum to maximum per column, joined to the column before.
  std::vector<QLineF> lines;
  // A column adds at most two lines, the join and the stroke, so the buffer does not grow while
  // drawing and is reused from pen to pen.
  lines.reserve(static_cast<std::size_t>(width) * 2);
  painter.save();
  painter.setClipRect(plot);
  for (std::size_t p = 0; p < columns.size(); ++p) {
    lines.clear();
    // The last column that held values, or -1 before the first. Empty columns leave it alone, so a
    // join can span them.
    int previous = -1;
    for (int c = 0; c < width; ++c) {
      const Column& col = columns[p][static_cast<std::size_t>(c)];
      if (col.empty) continue;
      const double x = plot.left() + c + 0.5;
      if (col.joined && previous >= 0) {
        // The join runs from the last value of the earlier column to the first value of this one,
        // not between their extremes, so the line follows time order.
        const Column& before = columns[p][static_cast<std::size_t>(previous)];
        lines.emplace_back(plot.left() + previous + 0.5, yOf(before.last), x, yOf(col.first));
      }
      // The 0.01 gives a column whose minimum equals its maximum a line of non-zero length.
      lines.emplace_back(x, yOf(col.minimum), x, yOf(col.maximum) - 0.01);
      previous = c;
    }
    painter.setPen(QPen(scene.pens[p].colour, 1));
    painter.drawLines(lines.data(), static_cast<int>(lines.size()));
  }
  // Lifts the clip, since the legend and the note are drawn above the plot.
  painter.restore();

  // The legend.
  int x = plot.left() + 4;
  for (const PenView& pen : scene.pens) {
    if (pen.name.isEmpty()) continue;
    painter.fillRect(QRect(x, area.top() + 5, 10, 8), pen.colour);
    x += 14;
    painter.setPen(text);
    const int w = metrics.horizontalAdvance(pen.name);
    painter.drawText(QRect(x, area.top(), w + 2, kTopMargin), Qt::AlignLeft | Qt::AlignVCenter,
                     pen.name);
    x += w + 12;
  }
  if (!scene.note.isEmpty()) {
    painter.setPen(text);
    painter.drawText(QRect(area.left(), area.top(), area.width() - kRightMargin, kTopMargin),
                     Qt::AlignRight | Qt::AlignVCenter, scene.note);
  }
}

}  // namespace trend
