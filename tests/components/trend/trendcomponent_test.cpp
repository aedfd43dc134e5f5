#include <gtest/gtest.h>
#include <QApplication>
#include <QDateTime>
#include <QGuiApplication>
#include <QImage>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QTest>
#include <QWheelEvent>
#include <QWidget>
#include <cmath>

#include "automation/classregistry.h"
#include "automation/standarddispids.h"
#include "component_base/bushost.h"
#include "component_base/qovbasicole.h"
#include "historyfixture.h"
#include "platform/recordinghistory.h"
#include "platform/widgets/windowops.h"
#include "support/liveskip.h"
#include "support/testmodules.h"

using namespace automation;
using testsupport::BusHost;

namespace {

constexpr DISPID kPenSource = 7, kPointCount = 8, kPointValue = 9, kReadingHistory = 10;

class TrendComponentTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    ASSERT_TRUE(testsupport::registerTestModules());
    ASSERT_TRUE(succeeded(classes::registerModule(QStringLiteral(STENDOR_TREND_MODULE))));
  }
  void SetUp() override { ASSERT_TRUE(dir.isValid()); }
  void TearDown() override { platform::setRecordingHistory({}); }

  // Both twins, introduced to each other as the loader does; returns the design twin and sets
  // `op` to the operator twin.
  int twins(const char* progId, int& op) {
    op = host.create(progId, true);
    const int design = host.create(progId);
    putProperty(host.dispatch(design), dispid::SecondIdent,
                Variant::i4(static_cast<int>(host.window(op))));
    putProperty(host.dispatch(op), dispid::SecondIdent,
                Variant::i4(static_cast<int>(host.window(design))));
    return design;
  }
  // A source component under `caption`: a selector, whose contact 1 is an output.
  int source(const QString& caption) {
    const int s = host.create("QOV.Selector.1");
    EXPECT_EQ(putProperty(host.dispatch(s), dispid::Caption, Variant::text(caption)), S_OK);
    return s;
  }
  // Recorded values of `caption`'s contact 1, one a second, ending `endAgoS` seconds ago.
  void recordFixture(const QString& caption, int count, int endAgoS) {
    const std::int64_t now = QDateTime::currentMSecsSinceEpoch();
    std::vector<history::HistoryValue> values;
    for (int i = 0; i < count; ++i) {
      const std::int64_t t = now - (endAgoS + count - i) * 1000LL;
      values.push_back(trendtest::recorded(t, caption, 1, std::sin(i / 10.0) * 10));
      values.push_back(trendtest::recorded(t, QStringLiteral("Другой"), 1, 1000 + i));
    }
    const QString path = dir.filePath(QStringLiteral("history.sqlite"));
    ASSERT_TRUE(trendtest::writeHistory(path, values));
    platform::setRecordingHistory({QStringLiteral("sqlite:") + path, QString()});
  }
  void sendLive(int trend, int from, int pen, float value) {
    invokeMethod(host.dispatch(trend), dispid::RefreshData,
                 {Variant::i4(static_cast<int>(host.window(from))), Variant::i4(pen),
                  Variant::text(QString()), Variant::i4(component_base::bitsFromFloat(value)),
                  Variant::i4(component_base::BUS_REAL)});
  }
  int pointCount(int trend, int pen) {
    Variant r;
    EXPECT_EQ(invokeMethod(host.dispatch(trend), kPointCount, {Variant::i4(pen)}, &r), S_OK);
    return r.toInt();
  }
  double pointValue(int trend, int pen, int index) {
    Variant r;
    EXPECT_EQ(
        invokeMethod(host.dispatch(trend), kPointValue, {Variant::i4(pen), Variant::i4(index)}, &r),
        S_OK);
    return r.toDouble();
  }
  bool reading(int trend) {
    Variant r;
    invokeMethod(host.dispatch(trend), kReadingHistory, {}, &r);
    return r.toBool();
  }
  QString penSource(int trend, int pen) {
    Variant r;
    invokeMethod(host.dispatch(trend), kPenSource, {Variant::i4(pen)}, &r);
    return r.toText();
  }

  // The pixel columns below the legend where the first pen is drawn.
  static int penColumns(QWidget* face) {
    const QImage image = face->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QRgb pen = qRgb(255, 214, 0);  // the first pen's colour
    int columns = 0;
    for (int x = 0; x < image.width(); ++x)
      for (int y = 20; y < image.height(); ++y)
        if (image.pixel(x, y) == pen) {
          ++columns;
          break;
        }
    return columns;
  }
  // The operator twin on the display, linked to "Датчик", its run started and its history read.
  QWidget* shownFace(int& trend) {
    int op = 0;
    trend = twins("QOV.Trend.1", op);
    const int sensor = source(QStringLiteral("Датчик"));
    host.link(sensor, 1, trend, 1);
    QWidget* component = platform::widgetFromHandle(host.window(op));
    if (!component) return nullptr;
    component->setEnabled(true);
    component->resize(420, 220);
    host.frame.resize(500, 300);
    host.frame.show();
    if (!QTest::qWaitForWindowExposed(&host.frame)) return nullptr;
    host.setRunning(true);
    if (!QTest::qWaitFor([&] { return !reading(trend) && pointCount(trend, 1) >= 300; }, 10000))
      return nullptr;
    QTest::qWait(250);  // the face's gathered repaint
    return component;
  }
  static void settle(QWidget* face) {
    face->repaint();
    QTest::qWait(150);
  }

  QTemporaryDir dir;
  BusHost host;
};

}  // namespace

// The run starts with what was recorded of the linked source's contact, then the live values
// follow; the other component of the store stays out of the pen.
TEST_F(TrendComponentTest, ReadsTheSourcesRecordedValuesThenAppendsLiveOnes) {
  recordFixture(QStringLiteral("Датчик"), 120, 5);
  int op = 0;
  const int trend = twins("QOV.Trend.1", op);
  const int sensor = source(QStringLiteral("Датчик"));
  host.link(sensor, 1, trend, 1);
  EXPECT_EQ(penSource(trend, 1), QStringLiteral("Датчик"));
  EXPECT_EQ(penSource(trend, 2), QString());
  ASSERT_EQ(putProperty(host.dispatch(sensor), 1, Variant::r8(42)), S_OK);  // kept from before
  host.setRunning(true);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !reading(trend); }, 10000));
  const int recorded = pointCount(trend, 1);
  // What the selector sent at the start (if anything) is live and comes after the history.
  ASSERT_GE(recorded, 120);
  for (int i = 0; i < 120; ++i)
    ASSERT_DOUBLE_EQ(pointValue(trend, 1, i), std::sin(i / 10.0) * 10) << i;
  // The run's own values do not continue the recorded line.
  EXPECT_TRUE(std::isnan(pointValue(trend, 1, 120)));
  // The start's requests for values ask the source nothing: its old value is no live value.
  invokeMethod(host.dispatch(trend), dispid::PostRunFromScada, {Variant::i4(0)});
  ASSERT_EQ(pointCount(trend, 1), recorded);
  sendLive(trend, sensor, 1, 99.5f);
  sendLive(trend, sensor, 1, -3.25f);
  ASSERT_EQ(pointCount(trend, 1), recorded + 2);
  EXPECT_DOUBLE_EQ(pointValue(trend, 1, recorded), 99.5);
  EXPECT_DOUBLE_EQ(pointValue(trend, 1, recorded + 1), -3.25);
  EXPECT_EQ(pointCount(trend, 2), 0);
  // The operator twin keeps them: both twins answer the same.
  EXPECT_EQ(pointCount(op, 1), recorded + 2);
  host.setRunning(false);
}

// Without a recording the pen is the live values alone, the newest within its bound.
TEST_F(TrendComponentTest, WithoutARecordingLiveValuesAreKeptWithinTheBound) {
  int op = 0;
  const int trend = twins("QOV.Trend.1", op);
  for (int i : {op, trend})
    ASSERT_EQ(putProperty(host.dispatch(i), 6, Variant::i4(1000)), S_OK);  // LivePoints
  const int sensor = source(QStringLiteral("Датчик"));
  host.link(sensor, 1, trend, 2);
  host.setRunning(true);
  EXPECT_FALSE(reading(trend));
  const int before = pointCount(trend, 2);
  for (int i = 0; i < 1500; ++i) sendLive(trend, sensor, 2, static_cast<float>(i));
  EXPECT_LE(pointCount(trend, 2), 1000);
  EXPECT_GE(pointCount(trend, 2), 800);
  EXPECT_DOUBLE_EQ(pointValue(trend, 2, pointCount(trend, 2) - 1), 1499);
  EXPECT_GE(before, 0);
  // A text is no point; a pen out of range is refused.
  invokeMethod(host.dispatch(trend), dispid::RefreshData,
               {Variant::i4(static_cast<int>(host.window(sensor))), Variant::i4(2),
                Variant::text(QStringLiteral("abc")), Variant::i4(0),
                Variant::i4(component_base::BUS_TEXT)});
  EXPECT_DOUBLE_EQ(pointValue(trend, 2, pointCount(trend, 2) - 1), 1499);
  Variant r;
  EXPECT_NE(invokeMethod(host.dispatch(trend), kPointCount, {Variant::i4(5)}, &r), S_OK);
  host.setRunning(false);
}

// A store that cannot be read leaves the pen to its live values; the run goes on.
TEST_F(TrendComponentTest, AStoreThatCannotBeReadLeavesLiveValues) {
  platform::setRecordingHistory(
      {QStringLiteral("sqlite:") + dir.filePath(QStringLiteral("missing.sqlite")), QString()});
  int op = 0;
  const int trend = twins("QOV.Trend.1", op);
  const int sensor = source(QStringLiteral("Датчик"));
  host.link(sensor, 1, trend, 1);
  host.setRunning(true);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !reading(trend); }, 10000));
  const int before = pointCount(trend, 1);
  sendLive(trend, sensor, 1, 7);
  EXPECT_EQ(pointCount(trend, 1), before + 1);
  host.setRunning(false);
}

// The operator face on a real display, with five recorded minutes: the pen is drawn over half
// of the ten-minute window.
TEST_F(TrendComponentTest, TheFacePaintsTheRecordedValues) {
  REQUIRE_LIVE(QGuiApplication::platformName() == QLatin1String("xcb"), "a display (xvfb-run)");
  recordFixture(QStringLiteral("Датчик"), 300, 1);
  int trend = 0;
  QWidget* face = shownFace(trend);
  ASSERT_NE(face, nullptr);
  const QImage image = face->grab().toImage().convertToFormat(QImage::Format_RGB32);
  ASSERT_FALSE(image.isNull());
  int penPixels = 0;
  for (int x = 0; x < image.width(); ++x)
    for (int y = 0; y < image.height(); ++y) penPixels += image.pixel(x, y) == qRgb(255, 214, 0);
  EXPECT_GT(penPixels, 300);
  const int columns = penColumns(face);
  EXPECT_GT(columns, face->width() / 3);
  EXPECT_LT(columns, face->width() * 2 / 3);
  host.setRunning(false);
}

// The wheel, a drag and a double-click on the face: five recorded minutes fill half of the
// ten-minute window, all of it zoomed in, less of it panned back before them, and all again
// when the face follows the live values once more.
TEST_F(TrendComponentTest, TheWheelZoomsADragPansAndADoubleClickFollowsAgain) {
  REQUIRE_LIVE(QGuiApplication::platformName() == QLatin1String("xcb"), "a display (xvfb-run)");
  recordFixture(QStringLiteral("Датчик"), 300, 1);
  int trend = 0;
  QWidget* component = shownFace(trend);
  ASSERT_NE(component, nullptr);
  QWidget* face = component->findChild<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
  ASSERT_NE(face, nullptr);
  const int width = face->width();

  const QPointF middle(face->width() / 2.0, face->height() / 2.0);
  QWheelEvent wheel(middle, face->mapToGlobal(middle), QPoint(), QPoint(0, 5 * 120), Qt::NoButton,
                    Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(face, &wheel);  // 600 s × 0.8^5: about 197 s, all of them recorded
  settle(face);
  const int zoomed = penColumns(face);
  EXPECT_GT(zoomed, width * 3 / 4);

  // Dragged right by the width: the window shows 197 s earlier, the older half unrecorded.
  const auto mouse = [&](QEvent::Type type, double x, Qt::MouseButtons buttons) {
    const QPointF at(x, middle.y());
    QMouseEvent e(type, at, face->mapToGlobal(at),
                  type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons,
                  Qt::NoModifier);
    QApplication::sendEvent(face, &e);
  };
  mouse(QEvent::MouseButtonPress, 2, Qt::LeftButton);
  for (int x = 2; x <= width; x += 20) mouse(QEvent::MouseMove, x, Qt::LeftButton);
  mouse(QEvent::MouseMove, width, Qt::LeftButton);
  mouse(QEvent::MouseButtonRelease, width, Qt::NoButton);
  settle(face);
  const int panned = penColumns(face);
  EXPECT_LT(panned, zoomed - width / 5);

  mouse(QEvent::MouseButtonDblClick, middle.x(), Qt::LeftButton);
  settle(face);
  EXPECT_GT(penColumns(face), width * 3 / 4);
  host.setRunning(false);
}
