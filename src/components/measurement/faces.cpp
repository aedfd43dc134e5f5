/*
 * Draws the scope, spectrum and lamp widgets and gathers their repaint requests into shared
 * batches. The spectrum and lamp setters store new data and call scheduleRepaint, so painting
 * happens later, from the stored copy, when the shared timer fires. ScopeFace stores no samples
 * and reads its scope while painting. The scope and spectrum go through ImageFace, which has
 * paintFrame fill an off-screen image and then copies it to the widget; the lamp paints directly.
 */
#include "faces.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QTimer>
#include <algorithm>

#include "components/measurement/trace/tracepainter.h"
#include "measurementcomponents.h"

namespace measurement {

namespace {

constexpr int kFrameMs = 33;

struct RepaintSchedule {
  QTimer* timer = nullptr;
  // QPointer turns null when its widget is destroyed, so a face may die while it waits here.
  std::vector<QPointer<QWidget>> dirty;
};

RepaintSchedule& schedule() {
  static RepaintSchedule s;
  return s;
}

}  // namespace

// The first request starts the single-shot timer and later ones join its batch without restarting
// it, so a steady stream of requests cannot postpone the repaint.
void scheduleRepaint(QWidget* face) {
  RepaintSchedule& s = schedule();
  if (!face || !qApp) return;
  if (!s.timer) {
    // Owned by the application, so it goes before the module does.
    s.timer = new QTimer(qApp);
    s.timer->setSingleShot(true);
    s.timer->setInterval(kFrameMs);
    QObject::connect(s.timer, &QTimer::timeout, [] {
      std::vector<QPointer<QWidget>> faces;
      // The swap empties the shared list first, so new requests collect for the next batch.
      faces.swap(schedule().dirty);
      for (const QPointer<QWidget>& f : faces)
        if (f) f->update();
    });
    // Clears the timer pointer along with the waiting faces, so no later call uses a deleted
    // timer.
    QObject::connect(s.timer, &QObject::destroyed, [] { schedule() = {}; });
  }
  if (std::find(s.dirty.begin(), s.dirty.end(), face) == s.dirty.end()) s.dirty.emplace_back(face);
  if (!s.timer->isActive()) s.timer->start();
}

ImageFace::ImageFace(QWidget* parent) : QWidget(parent) {
  // Qt then skips erasing the background, which the full-size image covers anyway.
  setAttribute(Qt::WA_OpaquePaintEvent);
}

void ImageFace::paintEvent(QPaintEvent*) {
  if (width() <= 0 || height() <= 0) return;
  // The image is kept between paints and a new one is uninitialised, so paintFrame has to cover
  // the whole area.
  if (m_frame.size() != size()) m_frame = QImage(size(), QImage::Format_RGB32);
  {
    QPainter painter(&m_frame);
    paintFrame(painter);
  }
  QPainter(this).drawImage(0, 0, m_frame);
}

ScopeFace::ScopeFace(Scope& scope, QWidget* parent) : ImageFace(parent), m_scope(scope) {
  setToolTip(QStringLiteral("Щелчок: пуск/стоп"));
}

void ScopeFace::paintFrame(QPainter& painter) {
  const QRect area = rect();
  paintGrid(painter, area);
  const auto screen = m_scope.screen();
  TraceScale scale{m_scope.scaleMinimum(), m_scope.scaleMaximum()};
  // Fits the scale to the same samples that are drawn below, so labels and traces agree.
  if (m_scope.autoScaled()) scale = autoScale(screen);
  for (int i = 0; i < Scope::kChannels; ++i)
    paintTrace(painter, area.adjusted(1, 1, -1, -1), screen[static_cast<std::size_t>(i)], scale,
               traceColour(i));
  painter.setPen(QColor(160, 200, 170));
  painter.drawText(area.adjusted(4, 2, -4, -2), Qt::AlignLeft | Qt::AlignTop,
                   QString::number(scale.maximum, 'g', 3));
  painter.drawText(area.adjusted(4, 2, -4, -2), Qt::AlignLeft | Qt::AlignBottom,
                   QString::number(scale.minimum, 'g', 3));
  if (m_scope.held())
    painter.drawText(area.adjusted(4, 2, -4, -2), Qt::AlignRight | Qt::AlignTop,
                     QStringLiteral("СТОП"));
}

void ScopeFace::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) m_scope.setHeld(!m_scope.held(), true);
}

void SpectrumFace::setSpectrum(std::span<const float> bins, bool decibels, double sampleRate,
                               double peakHz, double peakLevel) {
  // The bins are copied because the caller's span need not outlive this call, while painting comes
  // later.
  m_bins.assign(bins.begin(), bins.end());
  m_decibels = decibels, m_sampleRate = sampleRate;
  m_peakHz = peakHz, m_peakLevel = peakLevel, m_hasPeak = !bins.empty();
  scheduleRepaint(this);
}

void SpectrumFace::paintFrame(QPainter& painter) {
  const QRect area = rect();
  paintGrid(painter, area);
  if (m_bins.empty()) return;
  TraceScale scale;
  if (m_decibels) {
    // A fixed 100 dB window under the strongest bin keeps the noise floor in view.
    const float top = *std::max_element(m_bins.begin(), m_bins.end());
    // A strongest bin of -3 dB gives a scale from -103 to 7.
    scale = {top - 100.0, top + 10.0};
  } else {
    const float top = *std::max_element(m_bins.begin(), m_bins.end());
    // A peak of 2 gives 0 to 2.2; an all-zero spectrum gets 0 to 1, so the scale never has zero
    // height.
    scale = {0, top > 0 ? top * 1.1 : 1.0};
  }
  paintTrace(painter, area.adjusted(1, 1, -1, -1), m_bins, scale, traceColour(1));
  painter.setPen(QColor(160, 200, 170));
  if (m_hasPeak)
    painter.drawText(area.adjusted(4, 2, -4, -2), Qt::AlignRight | Qt::AlignTop,
                     QStringLiteral("%1 Гц  %2%3")
                         .arg(m_peakHz, 0, 'f', 1)
                         .arg(m_peakLevel, 0, 'f', 2)
                         .arg(m_decibels ? QStringLiteral(" дБ") : QString()));
  // The last bin lies at half the sample rate: 48000 Hz is labelled 24000.
  painter.drawText(area.adjusted(4, 2, -4, -2), Qt::AlignRight | Qt::AlignBottom,
                   QStringLiteral("%1 Гц").arg(m_sampleRate / 2, 0, 'f', 0));
}

void LampFace::setState(const QString& valueText, int state) {
  if (valueText == m_text && state == m_state) return;
  m_text = valueText, m_state = state;
  scheduleRepaint(this);
}

void LampFace::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.fillRect(rect(), palette().window());
  // A 60 by 30 face gives min(30, 20) - 6 = 14 pixels; tiny faces still get 6.
  const int d = std::max(6, std::min(height(), width() / 3) - 6);
  const QRect lamp(4, (height() - d) / 2, d, d);
  const QColor colour = m_state < 0 ? QColor(120, 120, 120)
                        : m_state   ? QColor(40, 200, 60)
                                    : QColor(220, 40, 30);
  painter.setPen(QPen(colour.darker(160), 1));
  painter.setBrush(colour);
  painter.drawEllipse(lamp);
  painter.setPen(palette().windowText().color());
  painter.drawText(rect().adjusted(lamp.right() + 6, 0, -4, 0), Qt::AlignRight | Qt::AlignVCenter,
                   m_text);
}

}  // namespace measurement
