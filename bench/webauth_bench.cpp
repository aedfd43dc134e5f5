// One sign-in check at the default count must stay within a quarter of a second on one core:
// the cost a guesser pays per try, and what a user waits. An unknown name must cost the same.

#include <benchmark/benchmark.h>

#include "webauth/passwordhash.h"

namespace {

void BM_VerifyKnownUser(benchmark::State& state) {
  const QString stored = webauth::hashPassword(QStringLiteral("a good password"));
  for (auto _ : state)
    benchmark::DoNotOptimize(webauth::passwordMatches(QStringLiteral("a good password"), stored));
}
BENCHMARK(BM_VerifyKnownUser)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_VerifyUnknownUser(benchmark::State& state) {
  for (auto _ : state)
    benchmark::DoNotOptimize(webauth::passwordMatches(QStringLiteral("a good password"), {}));
}
BENCHMARK(BM_VerifyUnknownUser)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace

BENCHMARK_MAIN();
