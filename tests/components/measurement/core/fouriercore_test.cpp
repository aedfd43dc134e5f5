#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "components/measurement/core/fouriercore.h"

using namespace measurement;

namespace {

std::vector<float> sine(double f, double amplitude, double fs, int count, double offset = 0) {
  std::vector<float> v(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i)
    v[i] = static_cast<float>(offset + amplitude * std::sin(2 * std::numbers::pi * f * i / fs));
  return v;
}

}  // namespace

// 1 kHz at 48 kHz falls a third of a bin off the 4 096-point grid: the worst case for the
// rectangular window's scalloping. The peak estimate corrects it for every window.
TEST(SpectrumCoreTest, APeakBetweenBinsIsFoundWithinABinAndATenthOfADecibel) {
  struct Case {
    WindowFunction window;
    int size;
    double frequency, amplitude;
  };
  const Case cases[] = {
      {WindowFunction::Rectangular, 4096, 1000, 1},
      {WindowFunction::Hann, 4096, 1000, 1},
      {WindowFunction::Hamming, 4096, 1000, 1},
      {WindowFunction::BlackmanHarris, 4096, 1000, 1},
      {WindowFunction::Hann, 4096, 1000, 0.01},
      {WindowFunction::Rectangular, 256, 1000, 1},
      {WindowFunction::BlackmanHarris, 65536, 1000, 3},
      {WindowFunction::Hann, 1024, 12345.6, 0.5},
      {WindowFunction::Rectangular, 4096, 1000 + 48000.0 / 4096 * 0.5, 1},  // exactly between two bins
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "window " << static_cast<int>(c.window) << " size "
                                      << c.size << " f " << c.frequency);
    SpectrumAnalyzer a;
    a.configure({c.size, c.window, 1, true, 48000});
    EXPECT_EQ(a.feed(sine(c.frequency, c.amplitude, 48000, c.size, 0.25)), 1);
    ASSERT_TRUE(a.hasSpectrum());
    EXPECT_EQ(a.spectrum().size(), static_cast<std::size_t>(c.size / 2 + 1));
    const SpectrumPeak p = a.peak();
    EXPECT_NEAR(p.frequency, c.frequency, 48000.0 / c.size);
    EXPECT_NEAR(p.level, 20 * std::log10(c.amplitude), 0.1);
  }
}

TEST(SpectrumCoreTest, LinearScaleAveragingAndFramesAcrossBlocks) {
  SpectrumAnalyzer a;
  a.configure({4096, WindowFunction::Hann, 4, false, 48000});
  const std::vector<float> signal = sine(3000, 0.5, 48000, 4096 * 3);
  int frames = 0;
  // Blocks that do not divide the FFT size still make whole frames.
  for (std::size_t i = 0; i < signal.size(); i += 1000)
    frames += a.feed(
        std::span<const float>(signal).subspan(i, std::min<std::size_t>(1000, signal.size() - i)));
  EXPECT_EQ(frames, 3);
  EXPECT_NEAR(a.peak().frequency, 3000, 48000.0 / 4096);
  EXPECT_NEAR(a.peak().level, 0.5, 0.006);
  // The on-bin value of a tone on the grid: 3000 Hz is bin 256 exactly.
  EXPECT_NEAR(a.spectrum()[256], 0.5, 1e-3);
}

TEST(SpectrumCoreTest, SilenceAndOutOfRangeSettingsAreHarmless) {
  SpectrumAnalyzer a;
  a.configure({100, WindowFunction::Hann, 0, true, -5});  // size, averages and rate out of range
  EXPECT_EQ(a.settings().fftSize, SpectrumAnalyzer::kMinSize);
  EXPECT_EQ(a.settings().averages, 1);
  EXPECT_GT(a.settings().sampleRate, 0);
  EXPECT_FALSE(a.hasSpectrum());
  EXPECT_EQ(a.feed({}), 0);
  const std::vector<float> zeros(256, 0.f);
  EXPECT_EQ(a.feed(zeros), 1);
  EXPECT_TRUE(std::isfinite(a.peak().level));
  EXPECT_LT(a.peak().level, -200);
  for (float v : a.spectrum()) ASSERT_TRUE(std::isfinite(v));
  a.configure({1 << 20, WindowFunction::Rectangular, 1, false, 48000});
  EXPECT_EQ(a.settings().fftSize, SpectrumAnalyzer::kMaxSize);
}
