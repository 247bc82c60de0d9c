// "My data" of a club with years of long matches: opening the data hub to its
// figures painted, next to reading every stored text, the archive's kept summaries
// and the kept bytes the page reads (summaries and per-player figures) in the same
// rounds.

#include "PageOpenProbe.h"

#include <benchmark/benchmark.h>

namespace {

void BM_MyDataOpenUntilPainted(benchmark::State& state) { timePageOpen(state, PageOpenProbe::Page::myData); }
BENCHMARK(BM_MyDataOpenUntilPainted)->Apply(pageOpenSizes);

} // namespace
