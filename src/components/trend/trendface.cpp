/*
 * Draws the trend and turns mouse input into changes of the owner's time window. The face keeps no
 * points or scale of its own: each paint builds a fresh TrendScene from the owner and hands it to
 * paintTrend. Wheel and drag change the window first and call windowChanged() after it, so the
 * owner works with the new range.
 */
#include "trendface.h"

#include <QDateTime>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>
#include <cmath>

#include "trendcomponent.h"

namespace trend {

namespace {
constexpr int kRepaintMs = 100;
}

TrendFace::TrendFace(TrendComponent& owner, QWidget* parent) : QWidget(parent), m_owner(owner) {
  // Qt no longer erases the background before a paint, so paintTrend has to cover the whole
  // rectangle.
  setAttribute(Qt::WA_OpaquePaintEvent);
  setToolTip(QStringLiteral(
      "Колесо: масштаб времени; перетаскивание: сдвиг; двойной щелчок: текущие значения"));
  m_repaint.setSingleShot(true);
  m_repaint.setInterval(kRepaintMs);
  QObject::connect(&m_repaint, &QTimer::timeout, this, [this] { update(); });
}

void TrendFace::scheduleRepaint() {
  // A running timer is not restarted, or values arriving faster than every 100 ms would put the
  // repaint off for good. Calls at 0, 30 and 90 ms give one update at about 100 ms.
  if (!m_repaint.isActive()) m_repaint.start();
}

TrendScene TrendFace::scene() const {
  TrendScene s;
  s.window = m_owner.timeWindow();
  s.autoScale = m_owner.autoScaled();
  s.minimum = m_owner.scaleMinimum(), s.maximum = m_owner.scaleMaximum();
  s.gapMs = m_owner.gapMs();
  s.utcOffsetS = QDateTime::currentDateTime().offsetFromUtc();
  for (int i = 0; i < TrendComponent::kPens; ++i) {
    const PenSource& source = m_owner.source(i);
    QString name = source.caption;
    // Two pens of one component are told apart by their contacts.
    for (int j = 0; j < TrendComponent::kPens && !name.isEmpty(); ++j)
      if (j != i && m_owner.source(j).caption == source.caption) {
        name += QStringLiteral(" (%1)").arg(source.contact);
        break;
      }
    s.pens.push_back({name, penColour(i), m_owner.pen(i).points()});
  }
  // One note at a time: a read under way hides the last error, and an error hides the browsing
  // hint. The note stays empty while the window follows live values without an error.
  if (m_owner.readingHistory())
    s.note = QStringLiteral("чтение истории…");
  else if (!m_owner.historyError().isEmpty())
    s.note = QStringLiteral("история недоступна");
  else if (!s.window.following())
    s.note = QStringLiteral("просмотр (двойной щелчок: текущие)");
  return s;
}

void TrendFace::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  paintTrend(painter, rect(), scene());
}

void TrendFace::wheelEvent(QWheelEvent* event) {
  const QRect plot = plotArea(rect());
  // Qt counts 120 units per wheel notch. Two notches forward give the factor 0.8² = 0.64, one
  // notch back gives 1 / 0.8 = 1.25.
  const double steps = event->angleDelta().y() / 120.0;
  if (steps == 0) return;
  m_owner.timeWindow().zoomAt(event->position().x() - plot.left(), plot.width(),
                              std::pow(0.8, steps));
  m_owner.windowChanged();
  event->accept();
}

void TrendFace::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  m_dragging = true;
  m_lastX = event->position().x();
}

void TrendFace::mouseMoveEvent(QMouseEvent* event) {
  if (!m_dragging) return;
  const double x = event->position().x();
  if (x == m_lastX) return;
  m_owner.timeWindow().panBy(x - m_lastX, plotArea(rect()).width());
  // The pan is the distance since the last move, so the position is stored each time; otherwise
  // the earlier distance would be added again.
  m_lastX = x;
  m_owner.windowChanged();
}

void TrendFace::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) m_dragging = false;
}

void TrendFace::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  m_dragging = false;
  m_owner.followLive();
}

}  // namespace trend
