#include "components/measurement/core/waveform.h"

#include <cmath>
#include <numbers>

namespace measurement {

double unitWave(Waveform shape, double p) {
  switch (shape) {
    case Waveform::Sine:
      return std::sin(2 * std::numbers::pi * p);
    case Waveform::Square:
      return p < 0.5 ? 1.0 : -1.0;
    case Waveform::Triangle:
      // -1 at p = 0.75, +1 at p = 0.25, 0 at p = 0 rising (the sine's shape, straight).
      return p < 0.25 ? 4 * p : p < 0.75 ? 2 - 4 * p : 4 * p - 4;
    case Waveform::Sawtooth:
      return 2 * p - 1;
    case Waveform::Noise:
      return 0;
  }
  return 0;
}

double unitNoise(std::int64_t n) {
  // splitmix64 of the index: independent samples, the same for the same index.
  std::uint64_t z = static_cast<std::uint64_t>(n) + 0x9E3779B97F4A7C15ull;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  z ^= z >> 31;
  return static_cast<double>(z >> 11) * (2.0 / 9007199254740992.0) - 1.0;
}

void WaveformSource::setParams(const WaveformParams& params, std::int64_t atSample) {
  m_originPhase = phaseAt(atSample);
  m_originSample = atSample;
  m_params = params;
}

double WaveformSource::phaseAt(std::int64_t n) const {
  if (!(m_params.sampleRate > 0)) return m_originPhase;
  // Whole cycles are dropped before the product grows: n * f / fs stays exact enough for days.
  const double cycles =
      static_cast<double>(n - m_originSample) * m_params.frequency / m_params.sampleRate;
  const double p = m_originPhase + (cycles - std::floor(cycles));
  return p - std::floor(p);
}

// Rotating phasors are several times faster than sin() per sample. Eight of them, a sample apart,
// each turning eight samples at a time, keep no turn waiting for the one before; they turn in
// float within a segment of 64 samples and are anchored again in double between segments, so
// the error stays within float resolution over any block.
void WaveformSource::fillSine(std::int64_t first, std::span<float> out) const {
  constexpr std::size_t kLanes = 8, kSegment = 64;
  const WaveformParams& w = m_params;
  const double step = 2 * std::numbers::pi * w.frequency / (w.sampleRate > 0 ? w.sampleRate : 1);
  const double start = 2 * std::numbers::pi * phaseAt(first);
  double anchorCos[kLanes], anchorSin[kLanes];
  for (std::size_t l = 0; l < kLanes; ++l) {
    anchorCos[l] = std::cos(start + step * static_cast<double>(l));
    anchorSin[l] = std::sin(start + step * static_cast<double>(l));
  }
  const double segmentCos = std::cos(step * kSegment), segmentSin = std::sin(step * kSegment);
  const float turnCos = static_cast<float>(std::cos(step * kLanes));
  const float turnSin = static_cast<float>(std::sin(step * kLanes));
  const auto offset = static_cast<float>(w.offset), amplitude = static_cast<float>(w.amplitude);
  for (std::size_t at = 0; at < out.size(); at += kSegment) {
    float c[kLanes], s[kLanes];
    for (std::size_t l = 0; l < kLanes; ++l)
      c[l] = static_cast<float>(anchorCos[l]), s[l] = static_cast<float>(anchorSin[l]);
    if (out.size() - at >= kSegment) {
      float* segment = out.data() + at;
      for (std::size_t i = 0; i < kSegment; i += kLanes) {
        for (std::size_t l = 0; l < kLanes; ++l) {
          segment[i + l] = offset + amplitude * s[l];
          const float nc = c[l] * turnCos - s[l] * turnSin;
          s[l] = s[l] * turnCos + c[l] * turnSin;
          c[l] = nc;
        }
      }
    } else {
      for (std::size_t i = at; i < out.size(); ++i) {
        const std::size_t l = (i - at) % kLanes;
        out[i] = offset + amplitude * s[l];
        if (l == kLanes - 1)
          for (std::size_t m = 0; m < kLanes; ++m) {
            const float nc = c[m] * turnCos - s[m] * turnSin;
            s[m] = s[m] * turnCos + c[m] * turnSin;
            c[m] = nc;
          }
      }
    }
    for (std::size_t l = 0; l < kLanes; ++l) {
      const double nc = anchorCos[l] * segmentCos - anchorSin[l] * segmentSin;
      anchorSin[l] = anchorSin[l] * segmentCos + anchorCos[l] * segmentSin;
      anchorCos[l] = nc;
    }
  }
}

void WaveformSource::fill(std::int64_t first, std::span<float> out) const {
  const WaveformParams& w = m_params;
  if (w.shape == Waveform::Noise) {
    for (std::size_t i = 0; i < out.size(); ++i)
      out[i] = static_cast<float>(w.offset +
                                  w.amplitude * unitNoise(first + static_cast<std::int64_t>(i)));
    return;
  }
  if (w.shape == Waveform::Sine) {
    fillSine(first, out);
    return;
  }
  for (std::size_t i = 0; i < out.size(); ++i)
    out[i] = static_cast<float>(
        w.offset + w.amplitude * unitWave(w.shape, phaseAt(first + static_cast<std::int64_t>(i))));
}

BlockClock::Due BlockClock::takeDue(std::int64_t elapsedNs, int maxCatchUp) {
  if (m_block <= 0 || !(m_rate > 0) || elapsedNs <= 0) return {m_next, 0};
  const auto dueSamples = static_cast<std::int64_t>(static_cast<double>(elapsedNs) * 1e-9 * m_rate);
  std::int64_t blocks = (dueSamples - m_next) / m_block;
  if (blocks <= 0) return {m_next, 0};
  if (blocks > maxCatchUp) {
    m_next += (blocks - maxCatchUp) * m_block;
    blocks = maxCatchUp;
  }
  const Due due{m_next, static_cast<int>(blocks)};
  m_next += blocks * m_block;
  return due;
}

}  // namespace measurement
