#pragma once
// The generator's signal maths, without widgets: the waveforms as functions of the sample index
// and the clock that says how many blocks are due. Sample n of a run is always computed from n
// itself, so a late or missed timer tick shifts nothing: the phase follows the clock, not the
// number of ticks.

#include <cstdint>
#include <span>

namespace measurement {

enum class Waveform { Sine, Square, Triangle, Sawtooth, Noise };

struct WaveformParams {
  Waveform shape = Waveform::Sine;
  double frequency = 1000;  // Hz
  double amplitude = 1;
  double offset = 0;
  double sampleRate = 48000;  // Hz
};

// Fills `out` with samples first … first + out.size() - 1. A frequency change keeps the phase
// continuous: the phase reached at the change becomes the origin of the new frequency.
class WaveformSource {
 public:
  void setParams(const WaveformParams& params, std::int64_t atSample = 0);
  const WaveformParams& params() const { return m_params; }
  // Sample `from` becomes sample `to`, with the same phase (a clock restarted mid-signal).
  void renumber(std::int64_t from, std::int64_t to) { m_originSample += to - from; }
  // Phase 0 at sample 0.
  void restart() { m_originSample = 0, m_originPhase = 0; }
  void fill(std::int64_t first, std::span<float> out) const;
  // The phase, in cycles within [0, 1), of sample n.
  double phaseAt(std::int64_t n) const;

 private:
  void fillSine(std::int64_t first, std::span<float> out) const;
  WaveformParams m_params;
  std::int64_t m_originSample = 0;
  double m_originPhase = 0;
};

// One cycle of each waveform at phase p in [0, 1): sine, square (+1 on the first half), a
// triangle rising from -1 through 0 at p = 0, and a sawtooth rising from -1 to 1.
double unitWave(Waveform shape, double phase);
// Noise is a pure function of the sample index (a hashed counter), uniform in [-1, 1].
double unitNoise(std::int64_t n);

// How many samples of a run are due by a moment of a monotonic clock.
class BlockClock {
 public:
  BlockClock(double sampleRate, int blockSize) : m_rate(sampleRate), m_block(blockSize) {}
  struct Due {
    std::int64_t firstSample = 0;  // of the first block due
    int blocks = 0;
  };
  // The blocks due at `elapsedNs` since the start that were not yet taken; they are taken. After
  // a stall longer than `maxCatchUp` blocks the clock gives that many and skips the rest, so a
  // suspended machine does not come back to a flood (the phase still follows the clock).
  Due takeDue(std::int64_t elapsedNs, int maxCatchUp = 64);
  double sampleRate() const { return m_rate; }
  int blockSize() const { return m_block; }
  // The index of the next sample to deliver.
  std::int64_t nextSample() const { return m_next; }

 private:
  double m_rate;
  int m_block;
  std::int64_t m_next = 0;
};

}  // namespace measurement
