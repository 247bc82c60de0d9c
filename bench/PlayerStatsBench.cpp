// The player page and the team ranking of a club with years of long matches:
// opening the page to its figures painted, next to reading the same stored texts
// and the archive's kept summaries in the same rounds.

#include "PageOpenProbe.h"

#include <benchmark/benchmark.h>

namespace {

void BM_PlayerSeasonData(benchmark::State& state) { timePageOpen(state, PageOpenProbe::Page::player); }
BENCHMARK(BM_PlayerSeasonData)->Apply(pageOpenSizes);

void BM_TeamRankingOfASeason(benchmark::State& state) { timePageOpen(state, PageOpenProbe::Page::ranking); }
BENCHMARK(BM_TeamRankingOfASeason)->Apply(pageOpenSizes);

} // namespace
