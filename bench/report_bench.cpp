// The report's two hot paths: a generation filling a large text template, and recording one
// delivered value into a database of many names.
//   1 000 values recorded and written into a 1 MB template: at most 20 ms.
//   One value recorded with 1 000 names in the database: at most 1 µs on average.

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstring>

#include "platform/atomicfile.h"
#include "report/core/generation.h"
#include "report/core/templatetext.h"

namespace {

constexpr int kNames = 1000;

std::int32_t bits(float f) {
  std::int32_t b;
  std::memcpy(&b, &f, sizeof b);
  return b;
}

QString nameOf(int i) {
  return QStringLiteral("Канал_%1").arg(i);
}

// About 1 MB of text: each name's marker once, in lines of measurement protocol.
QByteArray bigTemplate() {
  QByteArray text;
  const QByteArray filler(980, 'x');
  for (int i = 0; text.size() < (1 << 20); ++i)
    text += "Значение " + nameOf(i % kNames).toUtf8() + ": &" + nameOf(i % kNames).toUtf8() +
            "/& " + filler + "\r\n";
  return text;
}

void BM_GenerateFromLargeTemplate(benchmark::State& state) {
  QTemporaryDir folder;
  QFile templ(folder.filePath(QStringLiteral("t.txt")));
  if (!templ.open(QIODevice::WriteOnly)) return state.SkipWithError("no template");
  templ.write(bigTemplate());
  templ.close();
  report::ReportSettings settings;
  settings.templateName = templ.fileName();
  settings.autoName = true;
  settings.replaceLeftovers = true;
  report::RecordingReportUi ui;  // an existing report is replaced
  const report::NumberFormat format{3, u','};
  for (auto _ : state) {
    report::ValuesDatabase values;
    for (int i = 0; i < kNames; ++i)
      values.record(nameOf(i), bits(static_cast<float>(i) * 0.125f), 1, format);
    report::ReportState reportState{folder.filePath(QStringLiteral("out.txt")), {}, {}};
    benchmark::DoNotOptimize(
        report::generateReport(settings, reportState, values, folder.path(), ui));
  }
}
BENCHMARK(BM_GenerateFromLargeTemplate)->Unit(benchmark::kMillisecond);

// The same without the file: what the text work costs apart from the disk's flush.
void BM_FillLargeTemplate(benchmark::State& state) {
  const QString text = QString::fromUtf8(bigTemplate());
  const report::NumberFormat format{3, u','};
  for (auto _ : state) {
    report::ValuesDatabase values;
    for (int i = 0; i < kNames; ++i)
      values.record(nameOf(i), bits(static_cast<float>(i) * 0.125f), 1, format);
    benchmark::DoNotOptimize(report::replaceLeftoverMarkers(report::fillMarkers(text, values)));
  }
}
BENCHMARK(BM_FillLargeTemplate)->Unit(benchmark::kMillisecond);

// The floor of a generation: the crash-safe write of a report of that size (flushed to disk).
void BM_WriteReportFileOnly(benchmark::State& state) {
  QTemporaryDir folder;
  const QByteArray bytes = bigTemplate();
  const QString out = folder.filePath(QStringLiteral("out.txt"));
  for (auto _ : state) benchmark::DoNotOptimize(platform::writeFileAtomically(out, bytes));
}
BENCHMARK(BM_WriteReportFileOnly)->Unit(benchmark::kMillisecond);

void BM_RecordOneValue(benchmark::State& state) {
  report::ValuesDatabase values;
  const report::NumberFormat format{2, u','};
  std::vector<QString> names;
  for (int i = 0; i < kNames; ++i) {
    names.push_back(nameOf(i));
    values.record(names.back(), bits(1.5f), 1, format);
  }
  int i = 0;
  for (auto _ : state) {
    values.record(names[static_cast<std::size_t>(i)], bits(static_cast<float>(i) * 0.5f), 1,
                  format);
    i = (i + 1) % kNames;
  }
}
BENCHMARK(BM_RecordOneValue);

}  // namespace

BENCHMARK_MAIN();
