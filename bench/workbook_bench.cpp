// A report from a workbook template: 1 000 cells of which 100 are markers ("&NAME&"), every
// marker found and replaced through the kit, the workbook saved. Goals: .xls ≤ 50 ms,
// .xlsx ≤ 100 ms per report.

#include <benchmark/benchmark.h>
#include <QTemporaryDir>

#include "office/workbook/workbook.h"

namespace {

bool isMarker(const QString& text) {
  return text.size() > 2 && text.startsWith('&') && text.endsWith('&') &&
         text != QLatin1String("&&");
}

void fillTemplate(benchmark::State& state, const char* name) {
  const QString path =
      QStringLiteral(STENDOR_OFFICE_FIXTURES) + QLatin1Char('/') + QString::fromLatin1(name);
  QTemporaryDir dir;
  const QString out = dir.filePath(QString::fromLatin1(name));
  int replaced = 0;
  for (auto _ : state) {
    auto book = office::Workbook::open(path);
    if (!book) {
      state.SkipWithError("the template does not open");
      return;
    }
    replaced = 0;
    for (int s = 0; s < book->sheetCount(); ++s)
      for (int r = 0; r < book->usedRows(s); ++r)
        for (int c = 0; c < book->usedColumns(s); ++c)
          if (isMarker(book->cellText(s, r, c)) &&
              book->setCellText(s, r, c, QStringLiteral("Значение %1").arg(r)))
            ++replaced;
    if (!book->save(out)) {
      state.SkipWithError("the report cannot be saved");
      return;
    }
  }
  state.counters["markers"] = replaced;
}

void BM_XlsReport(benchmark::State& state) {
  fillTemplate(state, "template1000.xls");
}
void BM_XlsxReport(benchmark::State& state) {
  fillTemplate(state, "template1000.xlsx");
}

BENCHMARK(BM_XlsReport)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_XlsxReport)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
