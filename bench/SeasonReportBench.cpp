// The season report as a coach opens it over a club's years of long matches: the
// page to its figures painted, the window's longest stall meanwhile, the list
// dragged to its oldest match, then its PDF action until the document is written;
// the peak memory of the process that showed it. In the same run, after each round:
// the stored texts read through a plain SQLite connection and the kept summaries
// read through the match store (what the page reads), and as many bytes as the
// document has written to a file.
#include "PageOpenProbe.h"

#include <benchmark/benchmark.h>

namespace {

void BM_SeasonReportOpenedAndPdfWritten(benchmark::State& state)
{
    timePageOpen(state, PageOpenProbe::Page::seasonReport);
}
BENCHMARK(BM_SeasonReportOpenedAndPdfWritten)->Apply(pageOpenSizes);

} // namespace
