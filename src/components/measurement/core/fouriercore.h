#pragma once
// The spectrum analyser's maths, without widgets: windows, the FFT (FFTW, single precision),
// averaging, and the peak estimate. Magnitudes are amplitude-calibrated: a sine of amplitude A
// shows A (or 20·log10 A dB) at its bin whatever the window, and the peak estimate also corrects
// the scalloping loss of a tone between two bins.

#include <memory>
#include <span>
#include <vector>

namespace measurement {

enum class WindowFunction { Rectangular, Hann, Hamming, BlackmanHarris };

std::vector<float> windowCoefficients(WindowFunction window, int size);

struct SpectrumSettings {
  int fftSize = 4096;  // 256 … 65536
  WindowFunction window = WindowFunction::Hann;
  int averages = 1;  // exponential averaging over this many frames; 1: none
  bool decibels = true;
  double sampleRate = 48000;
};

struct SpectrumPeak {
  double frequency = 0;  // Hz
  double level = 0;      // amplitude, or dB when the scale is dB
};

class SpectrumAnalyzer {
 public:
  static constexpr int kMinSize = 256, kMaxSize = 65536;
  SpectrumAnalyzer();
  ~SpectrumAnalyzer();
  SpectrumAnalyzer(const SpectrumAnalyzer&) = delete;
  SpectrumAnalyzer& operator=(const SpectrumAnalyzer&) = delete;

  // Out-of-range values are brought into range; the frames gathered so far are dropped.
  void configure(const SpectrumSettings& settings);
  const SpectrumSettings& settings() const { return m_settings; }
  // Feeds samples; returns the number of frames completed (each updates the spectrum).
  int feed(std::span<const float> samples);
  bool hasSpectrum() const { return m_frames > 0; }
  // fftSize / 2 + 1 bins, in the configured scale.
  std::span<const float> spectrum() const;
  SpectrumPeak peak() const { return m_peak; }
  void reset();

 private:
  struct Plan;
  void transformFrame();
  void updatePeak();
  // The window's normalised magnitude response |W(d)| at d bins off its centre, tabulated on
  // [0, 1] for the peak correction.
  void tabulateResponse();

  SpectrumSettings m_settings;
  std::vector<float> m_window;
  double m_coherentSum = 1;
  std::vector<float> m_frame;  // samples gathered for the next transform
  std::size_t m_filled = 0;
  std::vector<float> m_average;         // linear magnitudes
  mutable std::vector<float> m_output;  // in decibels, made from the averages when read
  mutable bool m_outputStale = true;
  std::vector<double> m_response;
  std::unique_ptr<Plan> m_plan;
  long m_frames = 0;
  SpectrumPeak m_peak;
};

}  // namespace measurement
