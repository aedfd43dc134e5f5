#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "components/measurement/core/waveform.h"

using namespace measurement;

namespace {

constexpr double kPi = std::numbers::pi;

// Each waveform in a closed form of its own, in terms of time.
double expected(Waveform shape, double f, double t) {
  const double x = 2 * kPi * f * t;
  const double cycles = f * t - std::floor(f * t);
  switch (shape) {
    case Waveform::Sine:
      return std::sin(x);
    case Waveform::Square:
      return cycles < 0.5 ? 1 : -1;
    case Waveform::Triangle:
      return 2 / kPi * std::asin(std::sin(x));
    case Waveform::Sawtooth:
      return 2 * cycles - 1;
    case Waveform::Noise:
      break;
  }
  return NAN;
}

WaveformSource source(Waveform shape, double f, double amplitude, double offset, double rate) {
  WaveformSource s;
  s.setParams({shape, f, amplitude, offset, rate});
  return s;
}

}  // namespace

TEST(WaveformTest, EachShapeMatchesItsFormulaAcrossBlocks) {
  const double f = 1000, fs = 48000, a = 2.5, offset = 0.5;
  for (Waveform shape :
       {Waveform::Sine, Waveform::Square, Waveform::Triangle, Waveform::Sawtooth}) {
    SCOPED_TRACE(static_cast<int>(shape));
    const WaveformSource s = source(shape, f, a, offset, fs);
    // Blocks of an awkward size, so block edges fall anywhere in the cycle.
    std::vector<float> block(1000);
    for (std::int64_t first = 0; first < 20000; first += 1000) {
      s.fill(first, block);
      for (std::size_t i = 0; i < block.size(); i += 7) {
        const std::int64_t n = first + static_cast<std::int64_t>(i);
        const double t = static_cast<double>(n) / fs;
        const double want = offset + a * expected(shape, f, t);
        // The square's edges fall exactly on samples: compare away from them.
        const double cycles = f * t - std::floor(f * t);
        if (shape == Waveform::Square && (cycles < 1e-9 || std::fabs(cycles - 0.5) < 1e-9))
          continue;
        ASSERT_NEAR(block[i], want, 2e-5 * a) << "sample " << n;
      }
    }
  }
}

TEST(WaveformTest, BlocksJoinWithoutAPhaseStepAndAFrequencyChangeKeepsThePhase) {
  const WaveformSource s = source(Waveform::Sine, 997, 1, 0, 48000);
  std::vector<float> whole(4096), part(1024);
  s.fill(0, whole);
  for (int b = 0; b < 4; ++b) {
    s.fill(b * 1024, part);
    for (int i = 0; i < 1024; ++i) ASSERT_NEAR(part[i], whole[b * 1024 + i], 1e-6);
  }
  // Changing the frequency at sample 5000 continues from the phase reached there.
  WaveformSource changed = s;
  const double before = s.phaseAt(5000);
  changed.setParams({Waveform::Sine, 2000, 1, 0, 48000}, 5000);
  EXPECT_NEAR(changed.phaseAt(5000), before, 1e-12);
  EXPECT_NEAR(changed.phaseAt(5024), std::fmod(before + 1.0, 1.0), 1e-9);  // 24 samples = 1 cycle
}

// A generator timer that fires late, early and once after a long stall still delivers exactly
// the samples the clock says are due, and after an hour the phase is where the formula puts it.
TEST(WaveformTest, LateTicksNeitherDropNorDriftOverAnHour) {
  const double fs = 48000;
  const int block = 1024;
  BlockClock clock(fs, block);
  std::int64_t delivered = 0, ticks = 0;
  const std::int64_t hourNs = 3600LL * 1000000000LL;
  for (std::int64_t t = 0; t < hourNs; ++ticks) {
    // 10 ms ticks with up to 9 ms of jitter, and every 10 000th tick 400 ms late.
    t += 10000000 + (ticks * 7919 % 9) * 1000000 + (ticks % 10000 == 9999 ? 400000000 : 0);
    const BlockClock::Due due = clock.takeDue(t);
    ASSERT_EQ(due.firstSample, delivered);  // blocks are contiguous
    delivered += static_cast<std::int64_t>(due.blocks) * block;
    const auto dueSamples = static_cast<std::int64_t>(static_cast<double>(t) * 1e-9 * fs);
    ASSERT_LE(delivered, dueSamples);
    ASSERT_GT(delivered + block, dueSamples);  // nothing due is held back
  }
  const WaveformSource s = source(Waveform::Sine, 1000.5, 1, 0, fs);
  std::vector<float> last(1);
  s.fill(delivered, last);
  const double t = static_cast<double>(delivered) / fs;
  const double cycles = 1000.5 * t;
  EXPECT_NEAR(last[0], std::sin(2 * kPi * (cycles - std::floor(cycles))), 1e-5);
}

TEST(WaveformTest, AStallDeliversABoundedCatchUpAndKeepsTime) {
  BlockClock clock(48000, 1024);
  const BlockClock::Due due = clock.takeDue(60LL * 1000000000LL, 64);  // a minute asleep
  EXPECT_EQ(due.blocks, 64);
  // The skipped samples are skipped, not renumbered: the next block follows the clock.
  EXPECT_EQ(clock.nextSample(), (48000LL * 60 / 1024) * 1024);
  EXPECT_EQ(clock.takeDue(60LL * 1000000000LL).blocks, 0);
}

TEST(WaveformTest, NoiseIsBoundedCentredAndRepeatable) {
  const WaveformSource s = source(Waveform::Noise, 0, 2, 1, 48000);
  std::vector<float> a(100000), b(100000);
  s.fill(0, a);
  s.fill(0, b);
  double sum = 0, squares = 0;
  for (std::size_t i = 0; i < a.size(); ++i) {
    ASSERT_GE(a[i], -1.0f);
    ASSERT_LE(a[i], 3.0f);
    ASSERT_EQ(a[i], b[i]);
    sum += a[i] - 1, squares += (a[i] - 1) * (a[i] - 1);
  }
  EXPECT_NEAR(sum / a.size(), 0, 0.02);
  EXPECT_NEAR(squares / a.size(), 4.0 / 3, 0.03);  // uniform on [-2, 2]
}
