#pragma once
// The painted faces of the operator twins.

#include <QImage>
#include <QWidget>
#include <functional>
#include <span>
#include <vector>

namespace measurement {

class Scope;

// Asks for a repaint of the face within the next frame. The faces of the module repaint
// together, at most 30 times a second whatever their input rates: in a window that is composed
// as a whole (one with an OpenGL view), every separate repaint costs a composition.
void scheduleRepaint(QWidget* face);

// A face drawn into an image of its own first, so traces can be written as pixels.
class ImageFace : public QWidget {
 public:
  explicit ImageFace(QWidget* parent);

 protected:
  void paintEvent(QPaintEvent* event) final;
  virtual void paintFrame(QPainter& painter) = 0;

 private:
  QImage m_frame;
};

class ScopeFace : public ImageFace {
 public:
  ScopeFace(Scope& scope, QWidget* parent);

 protected:
  void paintFrame(QPainter& painter) override;
  void mousePressEvent(QMouseEvent* event) override;

 private:
  Scope& m_scope;
};

class SpectrumFace : public ImageFace {
 public:
  explicit SpectrumFace(QWidget* parent) : ImageFace(parent) {}
  void setSpectrum(std::span<const float> bins, bool decibels, double sampleRate, double peakHz,
                   double peakLevel);

 protected:
  void paintFrame(QPainter& painter) override;

 private:
  std::vector<float> m_bins;
  bool m_decibels = true;
  double m_sampleRate = 0, m_peakHz = 0, m_peakLevel = 0;
  bool m_hasPeak = false;
};

class LampFace : public QWidget {
 public:
  explicit LampFace(QWidget* parent) : QWidget(parent) {}
  void setState(const QString& valueText, int state);  // state: -1 unknown, 0 out, 1 in range

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString m_text = QStringLiteral("---");
  int m_state = -1;
};

}  // namespace measurement
