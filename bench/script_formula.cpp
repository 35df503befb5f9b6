// One formula evaluation as the time prompt runs it: the base library and the wrapped formula are
// compiled, then run. Target: under 1 ms median.
#include <benchmark/benchmark.h>
#include <stdio.h>

#include "script/formula.h"

namespace {

void BM_FormulaEvaluate(benchmark::State &state) {
  for (auto _ : state) benchmark::DoNotOptimize(ExpressionEvaluate("2*pi*sin(0.25) + max(1, 2)/3", 0));
}
BENCHMARK(BM_FormulaEvaluate)->Repetitions(9)->ReportAggregatesOnly(true)->Unit(benchmark::kMicrosecond);

}  // namespace
