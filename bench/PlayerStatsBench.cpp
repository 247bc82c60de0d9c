// The player page and the team ranking of a club with years of long matches:
// opening the page to its figures painted, next to reading the same stored texts
// and the archive's kept summaries in the same rounds.

#include "BenchSupport.h"
#include "PageOpenProbe.h"

#include <benchmark/benchmark.h>

namespace {

void BM_PlayerSeasonData(benchmark::State& state) { timePageOpen(state, PageOpenProbe::Page::player); }
BENCHMARK(BM_PlayerSeasonData)
    ->Arg(benchSize(300, 3))
    ->Arg(benchSize(3000, 6))
    ->Arg(benchSize(10000, 9))
    ->UseManualTime()
    ->Iterations(benchSize(5, 1))
    ->Unit(benchmark::kMillisecond);

void BM_TeamRankingOfASeason(benchmark::State& state) { timePageOpen(state, PageOpenProbe::Page::ranking); }
BENCHMARK(BM_TeamRankingOfASeason)
    ->Arg(benchSize(300, 3))
    ->Arg(benchSize(3000, 6))
    ->Arg(benchSize(10000, 9))
    ->UseManualTime()
    ->Iterations(benchSize(5, 1))
    ->Unit(benchmark::kMillisecond);

} // namespace
