#include "components/measurement/core/fouriercore.h"

#include <fftw3.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>

namespace measurement {

namespace {

constexpr int kResponseSteps = 256;  // table steps over one bin of offset

int validSize(int size) {
  return std::clamp(size, SpectrumAnalyzer::kMinSize, SpectrumAnalyzer::kMaxSize);
}

// Half the width of the window's main lobe, in bins: the bins a DC offset spreads into.
std::size_t mainLobeHalfWidth(WindowFunction window) {
  switch (window) {
    case WindowFunction::Rectangular:
      return 1;
    case WindowFunction::Hann:
    case WindowFunction::Hamming:
      return 2;
    case WindowFunction::BlackmanHarris:
      return 4;
  }
  return 1;
}

double toScale(double amplitude, bool decibels) {
  return decibels ? 20 * std::log10(std::max(amplitude, 1e-12)) : amplitude;
}

}  // namespace

std::vector<float> windowCoefficients(WindowFunction window, int size) {
  std::vector<float> w(static_cast<std::size_t>(std::max(size, 0)), 1.f);
  // Periodic forms (denominator N): their spectra have exact zeros on the bin grid.
  const double n = size;
  for (int i = 0; i < size; ++i) {
    const double x = 2 * std::numbers::pi * i / n;
    switch (window) {
      case WindowFunction::Rectangular:
        break;
      case WindowFunction::Hann:
        w[i] = static_cast<float>(0.5 - 0.5 * std::cos(x));
        break;
      case WindowFunction::Hamming:
        w[i] = static_cast<float>(0.54 - 0.46 * std::cos(x));
        break;
      case WindowFunction::BlackmanHarris:
        w[i] = static_cast<float>(0.35875 - 0.48829 * std::cos(x) + 0.14128 * std::cos(2 * x) -
                                  0.01168 * std::cos(3 * x));
        break;
    }
  }
  return w;
}

struct SpectrumAnalyzer::Plan {
  explicit Plan(int size)
      : in(fftwf_alloc_real(static_cast<std::size_t>(size))),
        out(fftwf_alloc_complex(static_cast<std::size_t>(size / 2 + 1))),
        // ESTIMATE: planning costs nothing noticeable when the user changes the size.
        plan(fftwf_plan_dft_r2c_1d(size, in, out, FFTW_ESTIMATE)) {}
  ~Plan() {
    fftwf_destroy_plan(plan);
    fftwf_free(out);
    fftwf_free(in);
  }
  float* in;
  fftwf_complex* out;
  fftwf_plan plan;
};

SpectrumAnalyzer::SpectrumAnalyzer() {
  configure(m_settings);
}
SpectrumAnalyzer::~SpectrumAnalyzer() = default;

void SpectrumAnalyzer::configure(const SpectrumSettings& settings) {
  SpectrumSettings s = settings;
  s.fftSize = validSize(s.fftSize);
  s.averages = std::clamp(s.averages, 1, 1000);
  if (!(s.sampleRate > 0)) s.sampleRate = 1;
  const bool newPlan = !m_plan || s.fftSize != m_settings.fftSize;
  const bool newWindow = newPlan || s.window != m_settings.window || m_window.empty();
  m_settings = s;
  if (newPlan) m_plan = std::make_unique<Plan>(s.fftSize);
  if (newWindow) {
    m_window = windowCoefficients(s.window, s.fftSize);
    double sum = 0;
    for (float v : m_window) sum += v;
    m_coherentSum = sum;
    tabulateResponse();
  }
  const auto bins = static_cast<std::size_t>(s.fftSize / 2 + 1);
  m_frame.assign(static_cast<std::size_t>(s.fftSize), 0.f);
  m_average.assign(bins, 0.f);
  m_output.assign(bins, 0.f);
  m_outputStale = false;
  reset();
}

void SpectrumAnalyzer::reset() {
  spectrum();  // the decibels of the last frame stay readable, as the averages restart
  m_filled = 0;
  m_frames = 0;
  m_peak = {};
  std::fill(m_average.begin(), m_average.end(), 0.f);
}

void SpectrumAnalyzer::tabulateResponse() {
  // |Σ w[n] e^{-j2πdn/N}| / Σ w for d in [0, 1]; the rotation per sample is a phasor product.
  const int n = m_settings.fftSize;
  m_response.assign(kResponseSteps + 1, 0.0);
  for (int k = 0; k <= kResponseSteps; ++k) {
    const double d = static_cast<double>(k) / kResponseSteps;
    const std::complex<double> step = std::polar(1.0, -2 * std::numbers::pi * d / n);
    std::complex<double> rot = 1, sum = 0;
    for (int i = 0; i < n; ++i) {
      sum += static_cast<double>(m_window[i]) * rot;
      rot *= step;
    }
    m_response[k] = std::abs(sum) / m_coherentSum;
  }
}

int SpectrumAnalyzer::feed(std::span<const float> samples) {
  int frames = 0;
  while (!samples.empty()) {
    const std::size_t take = std::min(samples.size(), m_frame.size() - m_filled);
    std::copy_n(samples.begin(), take, m_frame.begin() + static_cast<std::ptrdiff_t>(m_filled));
    m_filled += take;
    samples = samples.subspan(take);
    if (m_filled == m_frame.size()) {
      transformFrame();
      m_filled = 0;
      ++frames;
    }
  }
  return frames;
}

void SpectrumAnalyzer::transformFrame() {
  const std::size_t n = m_frame.size();
  float* in = m_plan->in;
  const float* frame = m_frame.data();
  const float* window = m_window.data();
  for (std::size_t i = 0; i < n; ++i) in[i] = frame[i] * window[i];
  fftwf_execute(m_plan->plan);
  // Amplitude calibration: a sine of amplitude A gives |X| = A·Σw/2 at its bin; DC gives A·Σw.
  const float scale = static_cast<float>(2 / m_coherentSum);
  const float alpha = m_frames == 0 ? 1.f : 1.f / static_cast<float>(m_settings.averages);
  const std::size_t bins = m_average.size();
  const fftwf_complex* out = m_plan->out;
  float* average = m_average.data();
  const auto accumulate = [&](std::size_t k, float gain) {
    const float re = out[k][0], im = out[k][1];
    average[k] += alpha * (std::sqrt(re * re + im * im) * gain - average[k]);
  };
  // DC and the Nyquist bin have no mirror image: half the gain.
  accumulate(0, 0.5f * scale);
  for (std::size_t k = 1; k + 1 < bins; ++k) accumulate(k, scale);
  accumulate(bins - 1, 0.5f * scale);
  ++m_frames;
  m_outputStale = true;
  updatePeak();
}

std::span<const float> SpectrumAnalyzer::spectrum() const {
  if (!m_settings.decibels) return m_average;
  // Decibels are worked out only when someone reads the spectrum, not for every frame.
  if (m_outputStale) {
    for (std::size_t k = 0; k < m_average.size(); ++k)
      m_output[k] = 20.f * std::log10(std::max(m_average[k], 1e-12f));
    m_outputStale = false;
  }
  return m_output;
}

void SpectrumAnalyzer::updatePeak() {
  const std::size_t bins = m_average.size();
  // The strongest bin above the main lobe of DC (an offset is not a tone).
  const std::size_t first = std::min(mainLobeHalfWidth(m_settings.window), bins - 2);
  // The largest value first, in lanes the compiler can vectorise, then its first bin.
  constexpr std::size_t kLanes = 8;
  const float* average = m_average.data();
  float lanes[kLanes];
  std::fill_n(lanes, kLanes, average[first]);
  std::size_t i = first + 1;
  for (; i + kLanes < bins; i += kLanes)
    for (std::size_t l = 0; l < kLanes; ++l)
      lanes[l] = average[i + l] > lanes[l] ? average[i + l] : lanes[l];
  float largest = average[first];
  for (const float v : lanes) largest = v > largest ? v : largest;
  for (; i + 1 < bins; ++i) largest = average[i] > largest ? average[i] : largest;
  std::size_t k = first;
  while (k + 1 < bins && !(average[k] == largest)) ++k;
  if (k + 1 == bins) k = first;  // not a number
  const double m0 = m_average[k];
  const double left = m_average[k - 1], right = k + 1 < bins ? m_average[k + 1] : 0;
  const double side = right >= left ? 1 : -1;
  const double ratio = m0 > 0 ? std::max(left, right) / m0 : 0;
  // The tone sits d bins towards the larger neighbour, where |W(1-d)| / |W(d)| equals the ratio
  // of the two bins; the ratio grows with d on [0, 0.5], so a bisection of the table finds d.
  auto ratioAt = [this](int step) {
    return m_response[kResponseSteps - step] / std::max(m_response[step], 1e-300);
  };
  int lo = 0, hi = kResponseSteps / 2;
  if (ratio <= ratioAt(lo)) {
    hi = lo;
  } else if (ratio >= ratioAt(hi)) {
    lo = hi;
  } else {
    while (hi - lo > 1) {
      const int mid = (lo + hi) / 2;
      (ratioAt(mid) < ratio ? lo : hi) = mid;
    }
  }
  double d = lo, response = m_response[lo];
  if (hi != lo) {
    const double r0 = ratioAt(lo), r1 = ratioAt(hi);
    const double t = r1 > r0 ? (ratio - r0) / (r1 - r0) : 0;
    d = lo + t;
    response = m_response[lo] + t * (m_response[hi] - m_response[lo]);
  }
  d /= kResponseSteps;
  const double binWidth = m_settings.sampleRate / m_settings.fftSize;
  m_peak.frequency = (static_cast<double>(k) + side * d) * binWidth;
  m_peak.level = toScale(m0 / std::max(response, 1e-12), m_settings.decibels);
}

}  // namespace measurement
