#pragma once
// The measurement components: generator, oscilloscope, spectrum analyser, formula and limit.

#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>
#include <array>
#include <vector>

#include "components/measurement/core/formula.h"
#include "components/measurement/core/rangecheck.h"
#include "components/measurement/core/fouriercore.h"
#include "components/measurement/core/waveform.h"
#include "measurementcomponent.h"

class QLabel;

namespace measurement {

class ScopeFace;
class SpectrumFace;
class LampFace;

class Generator : public MeasurementComponent {
 public:
  static constexpr int kArrayOut = 1, kSampleOut = 2;
  Generator(const platform::Guid& clsid, const automation::ControlCreateParams& params);
  int onCreate() override;
  // Delivers every block due `elapsedNs` after the start of the run (the timer's work).
  void deliverDue(std::int64_t elapsedNs);
  const WaveformSource& source() const { return m_source; }

 protected:
  void OnRunStateMessage(platform::WPARAM running) override;
  void settingsChanged() override;

 private:
  void showSettings();
  int m_shape = 0;
  double m_frequency = 1000, m_amplitude = 1, m_offset = 0, m_sampleRate = 48000;
  int m_blockSize = 1024;
  WaveformSource m_source;
  // Starts with the same rate and block size as the fields above, so change these defaults
  // together. A block of 1024 samples at 48000 per second lasts about 21.3 ms.
  BlockClock m_clock{48000, 1024};
  std::vector<float> m_block;
  QTimer m_timer;
  QElapsedTimer m_started;
  // A QPointer turns null by itself when the widget is destroyed, so it can be tested before use
  // even if the widget goes first.
  QPointer<QLabel> m_face;
};

class Scope : public MeasurementComponent {
 public:
  static constexpr int kChannels = 4;
  Scope(const platform::Guid& clsid, const automation::ControlCreateParams& params);
  int onCreate() override;
  // The samples shown now: the last screen of each channel, or the screen that starts at the
  // latest rising edge of channel 1 through the trigger level.
  std::array<std::span<const float>, kChannels> screen() const;
  bool held() const { return m_hold; }
  // Sets the hold directly instead of through the property, so neither setModified() nor
  // settingsChanged() runs.
  void setHeld(bool hold, bool toTwin);
  void accept(int channel, std::span<const float> values, bool toTwin);
  double scaleMinimum() const { return m_min; }
  double scaleMaximum() const { return m_max; }
  bool autoScaled() const { return m_autoScale; }

 protected:
  void onValue(int contact, double value) override;
  void onArray(int contact, std::span<const float> values) override;
  void settingsChanged() override;

 private:
  void requestRepaint();
  int m_points = 1024;
  bool m_autoScale = true, m_trigger = false, m_hold = false;
  double m_min = -1, m_max = 1, m_level = 0;
  // Oldest sample first, with at most two screens per channel after each accepted delivery.
  std::array<std::vector<float>, kChannels> m_buffers;
  QPointer<ScopeFace> m_face;
};

class Spectrum : public MeasurementComponent {
 public:
  static constexpr int kArrayIn = 1, kSpectrumOut = 2, kFrequencyOut = 3, kLevelOut = 4;
  Spectrum(const platform::Guid& clsid, const automation::ControlCreateParams& params);
  int onCreate() override;
  const SpectrumAnalyzer& analyzer() const { return m_analyzer; }
  // The bins are borrowed from the twin's analyzer for the duration of the call.
  void showSpectrum(std::span<const float> bins, SpectrumPeak peak, bool toTwin);

 protected:
  void onArray(int contact, std::span<const float> values) override;
  void OnRunStateMessage(platform::WPARAM running) override;
  void settingsChanged() override;

 private:
  // Window, size and scale are positions in the option lists, not the values themselves: scale 1
  // is the second entry, decibels. The averages are a plain number.
  int m_window = 1, m_size = 4, m_scale = 1, m_averages = 1;
  double m_sampleRate = 48000;
  SpectrumAnalyzer m_analyzer;
  QPointer<SpectrumFace> m_face;
};

class FormulaChannel : public MeasurementComponent {
 public:
  static constexpr int kOut = 5;
  FormulaChannel(const platform::Guid& clsid, const automation::ControlCreateParams& params);
  int onCreate() override;
  const FormulaError& error() const { return m_error; }
  QString shownText() const;

 protected:
  void onValue(int contact, double value) override;
  void OnRunStateMessage(platform::WPARAM running) override;
  void settingsChanged() override;

 private:
  void show(const QString& text, bool toTwin);
  QString m_text = QStringLiteral("2*a + sin(b)");
  QString m_parsedText;
  Formula m_formula;
  FormulaError m_error;
  std::array<double, 4> m_inputs{};
  // Keeps an input that has received 0 apart from one that has received nothing, since m_inputs
  // starts with zeros.
  unsigned m_known = 0;  // bit i: input i has a value
  QPointer<QLabel> m_face;
};

class Limit : public MeasurementComponent {
 public:
  static constexpr int kIn = 1, kOut = 2;
  Limit(const platform::Guid& clsid, const automation::ControlCreateParams& params);
  int onCreate() override;
  void show(double value, bool inRange, bool toTwin);

 protected:
  void onValue(int contact, double value) override;
  void OnRunStateMessage(platform::WPARAM running) override;
  void settingsChanged() override;

 private:
  double m_low = -1, m_high = 1, m_hysteresis = 0;
  int m_precision = 3;
  int m_alarmPriority = 2;  // 1 highest … 4
  // Remembers whether the previous value was in range, which the hysteresis depends on, so it must
  // see the values in order of arrival.
  RangeCheck m_check;
  // m_lastSent means something only while m_sent is true.
  bool m_sent = false, m_lastSent = false;
  QPointer<LampFace> m_face;
};

}  // namespace measurement
