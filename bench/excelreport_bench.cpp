// An Excel report as the report generates it: a 1 000-cell template whose 100 markers are
// &M0/& … &M99/&, every text cell filled from the values database, the leftover pass, the
// report saved. Goals: .xls ≤ 50 ms, .xlsx ≤ 100 ms per report.

#include <benchmark/benchmark.h>

#include "benchenvironment.h"
#include "office/workbook/workbook.h"
#include "report/core/generation.h"

namespace {

// The workbook benchmark's template with its markers in the report's syntax.
QString reportTemplate(const bench::BenchEnvironment& env, const char* name) {
  auto book = office::Workbook::open(QStringLiteral(STENDOR_OFFICE_FIXTURES "/") +
                                     QString::fromLatin1(name));
  if (!book) return {};
  for (int r = 0; r < book->usedRows(0); ++r)
    if (!book->setCellText(0, r, 5, QStringLiteral("&M%1/&").arg(r))) return {};
  const QString path = env.filePath(QString::fromLatin1(name));
  return book->save(path) ? path : QString();
}

const bench::BenchEnvironment* g_env = nullptr;

void generate(benchmark::State& state, const char* name) {
  const QString templ = reportTemplate(*g_env, name);
  if (templ.isEmpty()) return state.SkipWithError("no template");
  report::ReportSettings settings;
  settings.templateName = templ;
  settings.autoName = true;
  settings.replaceLeftovers = true;
  settings.reportType = report::kExcelReport;
  report::ValuesDatabase values;
  for (int i = 0; i < 100; ++i)
    values.set(QStringLiteral("M%1").arg(i), QStringLiteral("Значение %1").arg(i));
  report::RecordingReportUi ui;  // an existing report is replaced
  for (auto _ : state) {
    report::ReportState reportState{g_env->filePath(QStringLiteral("report")), {}, {}};
    if (report::generateReport(settings, reportState, values, g_env->filePath({}), ui).isEmpty())
      return state.SkipWithError("no report written");
  }
}

void BM_XlsReportGeneration(benchmark::State& state) {
  generate(state, "template1000.xls");
}
void BM_XlsxReportGeneration(benchmark::State& state) {
  generate(state, "template1000.xlsx");
}
BENCHMARK(BM_XlsReportGeneration)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_XlsxReportGeneration)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  const bench::BenchEnvironment env(argc, argv, {STENDOR_EXCEL_MODULE});
  g_env = &env;
  return bench::runBenchmarks(argc, argv);
}
