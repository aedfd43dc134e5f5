#include <gtest/gtest.h>
#include <QImage>
#include <QPainter>
#include <cmath>
#include <vector>

#include "components/measurement/trace/tracepainter.h"

using namespace measurement;

// Ten thousand points in a hundred pixels: a one-sample spike still reaches the top.
TEST(ScopeTest, ADenseTraceKeepsItsPeaksAndStaysInsideItsArea) {
  QImage image(100, 50, QImage::Format_RGB32);
  image.fill(Qt::black);
  std::vector<float> points(10000, 0.f);
  points[5003] = 1.f;
  points[7000] = 1e30f;  // off the scale: clipped, not drawn outside
  points[8000] = NAN;    // skipped
  {
    QPainter painter(&image);
    paintTrace(painter, QRect(0, 0, 100, 50), points, {-1, 1}, Qt::white);
  }
  EXPECT_EQ(image.pixel(50, 0), QColor(Qt::white).rgb());
  EXPECT_EQ(image.pixel(70, 0), QColor(Qt::white).rgb());
  EXPECT_EQ(image.pixel(20, 0), QColor(Qt::black).rgb());
  EXPECT_EQ(image.pixel(20, 24), QColor(Qt::white).rgb());  // zero is mid-height
  EXPECT_EQ(image.pixel(20, 49), QColor(Qt::black).rgb());
}
