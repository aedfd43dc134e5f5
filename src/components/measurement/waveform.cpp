#include "waveform.h"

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

void WaveformSource::fill(std::int64_t first, std::span<float> out) const {
  const WaveformParams& w = m_params;
  if (w.shape == Waveform::Noise) {
    for (std::size_t i = 0; i < out.size(); ++i)
      out[i] = static_cast<float>(w.offset +
                                  w.amplitude * unitNoise(first + static_cast<std::int64_t>(i)));
    return;
  }
  if (w.shape == Waveform::Sine) {
    // A rotating phasor, re-anchored at every block start, is several times faster than sin()
    // per sample and stays within float resolution over a block.
    const double step = 2 * std::numbers::pi * w.frequency / (w.sampleRate > 0 ? w.sampleRate : 1);
    const double start = 2 * std::numbers::pi * phaseAt(first);
    double c = std::cos(start), s = std::sin(start);
    const double cs = std::cos(step), ss = std::sin(step);
    for (std::size_t i = 0; i < out.size(); ++i) {
      out[i] = static_cast<float>(w.offset + w.amplitude * s);
      const double nc = c * cs - s * ss;
      s = s * cs + c * ss;
      c = nc;
    }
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
