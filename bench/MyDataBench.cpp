// "My data" of a club with years of long matches: opening the data hub to its
// figures painted, next to reading every stored text and the archive's kept
// summaries in the same rounds.

#include "BenchSupport.h"
#include "PageOpenProbe.h"

#include <benchmark/benchmark.h>

namespace {

void BM_MyDataOpenUntilPainted(benchmark::State& state) { timePageOpen(state, PageOpenProbe::Page::myData); }
BENCHMARK(BM_MyDataOpenUntilPainted)
    ->Arg(benchSize(300, 3))
    ->Arg(benchSize(3000, 6))
    ->Arg(benchSize(10000, 9))
    ->UseManualTime()
    ->Iterations(benchSize(5, 1))
    ->Unit(benchmark::kMillisecond);

} // namespace
