#pragma once
// Drawing a trend into a QPainter: a time axis with labels in local time, a value axis, the
// legend of the pens and each pen decimated to one vertical stroke per pixel column (its
// minimum to maximum) joined to the next column, so the cost follows the width, not the number
// of points.

#include <QColor>
#include <QPainter>
#include <QRect>
#include <QString>
#include <span>
#include <vector>

#include "components/trend/core/timewindow.h"
#include "components/trend/core/trendpoints.h"

namespace trend {

struct PenView {
  QString name;  // the legend's text; empty: the pen is left out of the legend
  QColor colour;
  std::span<const TrendPoint> points;
};

struct TrendScene {
  TimeWindow window;
  std::vector<PenView> pens;
  bool autoScale = true;
  double minimum = 0, maximum = 100;  // the fixed scale
  std::int64_t gapMs = 10'000;        // points further apart are not joined
  std::int64_t utcOffsetS = 0;        // local time's offset east of UTC, for the labels
  QString note;                       // shown in the top right corner
};

// The colour of pen i: distinct on the dark background.
QColor penColour(int i);

// Where the curves go inside `area`: what is left beside the labels and the legend.
QRect plotArea(const QRect& area);

void paintTrend(QPainter& painter, const QRect& area, const TrendScene& scene);

}  // namespace trend
