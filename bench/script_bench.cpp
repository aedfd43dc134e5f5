// The script engine: parsing a long script (goal: 10 000 lines in at most 20 ms) and a loop of
// 10^6 "x = x + 1" (goal: at most 0.5 s); texts built in a loop.

#include <benchmark/benchmark.h>
#include <memory>

#include "script/engine.h"

namespace {

// Copies of the report's build script, each function under its own name: 18 lines each.
QString longScript(int lines) {
  QString s;
  for (int n = 0; n * 18 < lines; ++n) {
    s += QStringLiteral("Function MakeRTFFile%1(param)\n").arg(n);
    s += QStringLiteral(
        "Set Word = CreateObject(\"Word.Application\")\n"
        "Word.Documents.Open \"C:\\r\\t.rtf\"\n"
        "Word.ActiveWindow.Selection.WholeStory\n"
        "Word.ActiveWindow.Selection.Find.ClearFormatting\n"
        "Word.ActiveWindow.Selection.Find.Text = \"&Буфер/&\"\n"
        "If Word.ActiveWindow.Selection.Find.Execute = True Then\n"
        "Word.ActiveWindow.Selection.Delete\n"
        "Word.ActiveWindow.Selection.EndOf\n"
        "Word.ActiveWindow.Selection.Paste\n"
        "End If\n"
        "Word.ActiveWindow.Selection.EndOf\n"
        "Word.ActiveDocument.SaveAs \"C:\\r\\out.doc\", 0, False, \"\", True, \"\", False, False, "
        "False, False, False\n"
        "Word.ActiveWindow.View.Type = 3\n"
        "Word.ActiveDocument.Close True\n"
        "Word.Quit True\n"
        "Set Word = Nothing\n"
        "end Function\n");
  }
  return s;
}

void BM_AddCode10000Lines(benchmark::State& state) {
  const QString text = longScript(10'000);
  for (auto _ : state) {
    // Parsing is measured; freeing the engine afterwards is not.
    auto engine = std::make_unique<script::Engine>();
    if (engine->addCode(text) != automation::S_OK) state.SkipWithError("syntax error");
    state.PauseTiming();
    engine.reset();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * 10'000);
}
BENCHMARK(BM_AddCode10000Lines)->Unit(benchmark::kMillisecond);

void BM_MillionIncrements(benchmark::State& state) {
  script::Engine engine;
  engine.addCode(
      QStringLiteral("Function Count(p)\nx = 0\nFor i = 1 To 1000000\nx = x + 1\nNext\nCount = "
                     "x\nEnd Function\n"));
  const automation::Variant arg;
  for (auto _ : state) {
    automation::Variant result;
    if (engine.run(QStringLiteral("Count"), {&arg, 1}, &result) != automation::S_OK ||
        result.toInt() != 1'000'000)
      state.SkipWithError("run failed");
  }
}
BENCHMARK(BM_MillionIncrements)->Unit(benchmark::kMillisecond);

// A text built in a loop, as report scripts build their lines: linear in the text's length
// (100 000 turns make some 690 000 characters).
void BM_TextBuiltInALoop(benchmark::State& state) {
  script::Engine engine;
  engine.addCode(QStringLiteral(
      "Function Build(p)\ns = \"\"\nFor i = 1 To 100000\ns = s & i & \",\"\nNext\nBuild = "
      "Len(s)\nEnd Function\n"));
  const automation::Variant arg;
  for (auto _ : state) {
    automation::Variant result;
    if (engine.run(QStringLiteral("Build"), {&arg, 1}, &result) != automation::S_OK ||
        result.toInt() != 588'895)
      state.SkipWithError("run failed");
  }
}
BENCHMARK(BM_TextBuiltInALoop)->Unit(benchmark::kMillisecond);

// A text built from expressions, a million turns (goal: at most three times what python3 takes
// for the same loop, `s += str(i % 10)`, on the same machine).
void BM_TextBuiltFromExpressions(benchmark::State& state) {
  script::Engine engine;
  engine.setStepBudget(100'000'000);
  engine.addCode(QStringLiteral(
      "Function Build(p)\ns = \"\"\nFor i = 1 To 1000000\ns = s & (i Mod 10)\nNext\nBuild = "
      "Len(s)\nEnd Function\n"));
  const automation::Variant arg;
  for (auto _ : state) {
    automation::Variant result;
    if (engine.run(QStringLiteral("Build"), {&arg, 1}, &result) != automation::S_OK ||
        result.toInt() != 1'000'000)
      state.SkipWithError("run failed");
  }
}
BENCHMARK(BM_TextBuiltFromExpressions)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
