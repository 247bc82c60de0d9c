// The kept summaries and figures rebuilt over a club's years of long matches, as the
// application rebuilds them on a worker after an update that counts differently or on
// an older version's file: MatchCardFill's whole pass, on the file of the page-open
// benchmarks with every card's figures of an older rule, and with no card at all.
// Beside it, in the same rounds, every text of the same rows read in row order
// through a plain SQLite connection, once before the pass (so that both find the
// file in memory alike) and timed after it: a pass that goes back over the rows it
// has read drifts away from that read as the archive grows.
#include "BenchSupport.h"
#include "PageOpenProbe.h"
#include "PaintTiming.h"
#include "logic/persistence/MatchCardFill.h"
#include "logic/persistence/SqliteDatabase.h"

#include <QElapsedTimer>
#include <benchmark/benchmark.h>

namespace {

enum class Stale { figures, cards };

void timeFill(benchmark::State& state, Stale stale)
{
    const int matches = int(state.range(0));
    const QString home = PageOpenProbe::archive(matches, PageOpenProbe::longMatchBytes());
    if (home.isEmpty()) {
        state.SkipWithError("the matches could not be stored");
        return;
    }
    const QString file = PageOpenProbe::databaseFile(home);
    std::vector<double> fills, reads, firstReads;
    for (auto _ : state) {
        {
            SqliteDatabase db;
            if (!db.open(file)
                || !db.exec(stale == Stale::cards ? "DELETE FROM match_cards"
                                                  : "UPDATE match_cards SET figures_rule = figures_rule - 1")) {
                state.SkipWithError("the kept figures could not be made stale");
                return;
            }
        }
        // Both find the rows as the other left them: a file larger than what the
        // system keeps in memory beside the other programs is read from the disk
        // by whichever comes first.
        firstReads.push_back(PageOpenProbe::plainReadMs(home, "SELECT id, data FROM matches ORDER BY id"));
        QElapsedTimer clock;
        clock.start();
        QString error;
        int figures = 0;
        const int cards = MatchCardFill::fillFile(file, [] { return false; }, &error, {}, &figures);
        const double ms = elapsedMs(clock);
        if (cards < 0 || figures != matches || cards != (stale == Stale::cards ? matches : 0)) {
            state.SkipWithError(("the pass did not fill every row: " + error).toStdString().c_str());
            return;
        }
        state.SetIterationTime(ms / 1e3);
        fills.push_back(ms);
        reads.push_back(PageOpenProbe::plainReadMs(home, "SELECT id, data FROM matches ORDER BY id"));
    }
    const double fill = medianOf(fills);
    const double read = medianOf(reads);
    state.counters["fill_ms"] = fill;
    state.counters["fill_worst_ms"] = fills.empty() ? 0 : *std::max_element(fills.begin(), fills.end());
    state.counters["plain_read_ms"] = read;
    state.counters["plain_read_worst_ms"] = reads.empty() ? 0 : *std::max_element(reads.begin(), reads.end());
    state.counters["x_plain_read"] = read > 0 ? fill / read : 0;
    state.counters["plain_read_before_ms"] = medianOf(firstReads);
    state.counters["archive_build_s"] = PageOpenProbe::archiveBuildSeconds(matches, PageOpenProbe::longMatchBytes());
}

void fillSizes(benchmark::internal::Benchmark* benchmark)
{
    benchmark->Arg(benchSize(3000, 3));
    if (!benchSmoke())
        benchmark->Arg(10000);
    benchmark->UseManualTime()->Iterations(benchSize(3, 1))->Unit(benchmark::kMillisecond);
}

void BM_FillStaleFigures(benchmark::State& state) { timeFill(state, Stale::figures); }
BENCHMARK(BM_FillStaleFigures)->Apply(fillSizes);

void BM_FillMissingCards(benchmark::State& state) { timeFill(state, Stale::cards); }
BENCHMARK(BM_FillMissingCards)->Apply(fillSizes);

} // namespace
