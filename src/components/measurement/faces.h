#pragma once
// The painted faces of the operator twins.

#include <QWidget>
#include <span>
#include <vector>
#include <functional>

namespace measurement {

class Scope;

class ScopeFace : public QWidget {
 public:
  ScopeFace(Scope& scope, QWidget* parent);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;

 private:
  Scope& m_scope;
};

class SpectrumFace : public QWidget {
 public:
  explicit SpectrumFace(QWidget* parent) : QWidget(parent) {}
  void setSpectrum(std::span<const float> bins, bool decibels, double sampleRate, double peakHz,
                   double peakLevel);

 protected:
  void paintEvent(QPaintEvent* event) override;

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
