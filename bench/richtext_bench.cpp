// An RTF report template with many markers ("&NAME&") filled one by one, as a Word report fills
// it. Goals: 500 markers (16 KB) ≤ 20 ms, 5 000 markers (160 KB) ≤ 500 ms. What is left growing
// with markers × document is one move of the character index per marker (the pieces were moved
// and the index rebuilt before: 0.5 s and 52 s).

#include <benchmark/benchmark.h>

#include "office/richtext/richtext.h"

namespace {

void BM_FillMarkers(benchmark::State& state) {
  const auto markers = static_cast<int>(state.range(0));
  QByteArray rtf = "{\\rtf1\\ansi\\ansicpg1251{\\fonttbl{\\f0 Arial;}}\\f0 ";
  for (int i = 0; i < markers; ++i) rtf += "Value {\\b &NAME&} of the row\\par ";
  rtf += "}";
  const QString marker = QStringLiteral("&NAME&");
  const QString value = QStringLiteral("Значение 12.5");
  for (auto _ : state) {
    office::RichText doc;
    if (!doc.loadRtf(rtf)) {
      state.SkipWithError("the template does not load");
      return;
    }
    for (int at = doc.find(marker, 0); at >= 0; at = doc.find(marker, doc.selectionEnd())) {
      doc.select(at, at + static_cast<int>(marker.size()));
      doc.replaceSelection(value);
    }
    benchmark::DoNotOptimize(doc.rtf());
  }
  state.counters["KB"] = static_cast<double>(rtf.size()) / 1024;
}

BENCHMARK(BM_FillMarkers)->Arg(500)->Arg(5000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
