// The measurement path without painting (generator blocks into a 4 096-point Hann spectrum) must
// carry at least 10^7 samples/s on one core; the oscilloscope's paint of four 4 096-point traces
// must take at most 4 ms.

#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <array>
#include <vector>

#include <fftw3.h>

#include "components/measurement/core/fouriercore.h"
#include "components/measurement/core/waveform.h"
#include "components/measurement/trace/tracepainter.h"

using namespace measurement;

static void GeneratorIntoSpectrum(benchmark::State& state) {
  const int block = static_cast<int>(state.range(0));
  WaveformSource source;
  source.setParams({Waveform::Sine, 1000, 1, 0, 48000});
  SpectrumAnalyzer spectrum;
  // A 1024-sample block is a quarter of the 4096-point window, so the analyzer has to gather
  // samples across feeds; a block of 4096 is as long as the window.
  spectrum.configure({4096, WindowFunction::Hann, 4, true, 48000});
  std::vector<float> samples(static_cast<std::size_t>(block));
  std::int64_t next = 0;
  for (auto _ : state) {
    source.fill(next, samples);
    // The position runs on, so each block continues the wave where the last one ended: 0, 1024,
    // 2048. Starting each at 0 could put a jump at the block borders.
    next += block;
    benchmark::DoNotOptimize(spectrum.feed(samples));
  }
  state.SetItemsProcessed(state.iterations() * block);
  state.counters["peak_Hz"] = spectrum.peak().frequency;
}
BENCHMARK(GeneratorIntoSpectrum)->Arg(1024)->Arg(4096);

// The spectrum alone: a 4 096-point frame of a prepared block, averaged, with its peak.
static void SpectrumOfABlock(benchmark::State& state) {
  WaveformSource source;
  source.setParams({Waveform::Sine, 1000, 1, 0, 48000});
  SpectrumAnalyzer spectrum;
  spectrum.configure({4096, WindowFunction::Hann, 4, true, 48000});
  std::vector<float> samples(4096);
  source.fill(0, samples);
  for (auto _ : state) benchmark::DoNotOptimize(spectrum.feed(samples));
  state.SetItemsProcessed(state.iterations() * 4096);
  state.counters["peak_Hz"] = spectrum.peak().frequency;
}
BENCHMARK(SpectrumOfABlock);

// The floor of the spectrum path: FFTW's own single-precision transform of one frame, planned
// as the analyser plans it (goal: a 4 096-point block through the generator and the spectrum in
// at most three times this).
static void RawTransform(benchmark::State& state) {
  const int size = static_cast<int>(state.range(0));
  float* in = fftwf_alloc_real(static_cast<std::size_t>(size));
  fftwf_complex* out = fftwf_alloc_complex(static_cast<std::size_t>(size / 2 + 1));
  const fftwf_plan plan = fftwf_plan_dft_r2c_1d(size, in, out, FFTW_ESTIMATE);
  for (int i = 0; i < size; ++i) in[i] = static_cast<float>(i % 17) - 8.f;
  for (auto _ : state) {
    fftwf_execute(plan);
    benchmark::DoNotOptimize(out[1][0]);
  }
  state.SetItemsProcessed(state.iterations() * size);
  fftwf_destroy_plan(plan);
  fftwf_free(out);
  fftwf_free(in);
}
BENCHMARK(RawTransform)->Arg(4096);

static void ScopePaintFourTraces(benchmark::State& state) {
  QImage image(640, 400, QImage::Format_RGB32);
  std::array<std::vector<float>, 4> traces;
  for (int c = 0; c < 4; ++c) {
    WaveformSource source;
    // The index doubles as the Waveform value, so the enum must define 0 to 3. The traces get
    // 1000, 1250, 1500 and 1750.
    source.setParams({static_cast<Waveform>(c), 1000.0 + 250 * c, 1, 0, 48000});
    traces[static_cast<std::size_t>(c)].resize(4096);
    source.fill(0, traces[static_cast<std::size_t>(c)]);
  }
  std::array<std::span<const float>, 4> spans;
  for (int c = 0; c < 4; ++c)
    spans[static_cast<std::size_t>(c)] = traces[static_cast<std::size_t>(c)];
  for (auto _ : state) {
    QPainter painter(&image);
    paintGrid(painter, image.rect());
    // Scaling takes in all four traces and is part of what one paint costs, so it is repeated in
    // each iteration.
    const TraceScale scale = autoScale(spans);
    for (int c = 0; c < 4; ++c)
      paintTrace(painter, image.rect(), spans[static_cast<std::size_t>(c)], scale, traceColour(c));
    // Finishes painting before ClobberMemory, which makes the compiler treat the pixels as used.
    painter.end();
    benchmark::ClobberMemory();
  }
}
BENCHMARK(ScopePaintFourTraces)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
