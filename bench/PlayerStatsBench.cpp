// The player page and the team ranking of a club with years of long matches:
// opening the page to its figures painted, next to reading the same stored texts,
// the archive's kept summaries and the kept bytes the page reads in the same rounds;
// and what keeping a match's per-player figures adds to each save of it.

#include "BenchSupport.h"
#include "PageOpenProbe.h"
#include "logic/persistence/MatchFigures.h"
#include "models/MatchTextWriter.h"

#include <QElapsedTimer>
#include <benchmark/benchmark.h>

namespace {

void BM_PlayerSeasonData(benchmark::State& state) { timePageOpen(state, PageOpenProbe::Page::player); }
BENCHMARK(BM_PlayerSeasonData)->Apply(pageOpenSizes);

void BM_TeamRankingOfASeason(benchmark::State& state) { timePageOpen(state, PageOpenProbe::Page::ranking); }
BENCHMARK(BM_TeamRankingOfASeason)->Apply(pageOpenSizes);

// The figures a save writes beside a live match (counted, encoded with every shot,
// the shots' texts lent by the save's own encoding as a live save lends them), next
// to that encoding of the match text after one touch, every other action's text kept
// from the save before (the baseline of the same match in the same round). Every
// serve and attack carries a shot, more than a scout draws.
void BM_KeptFiguresOfASave(benchmark::State& state)
{
    Match match = longMatch(int(state.range(0)));
    for (const ActionPtr& action : match.allActions)
        if (action->skill != Skill::reception)
            action->trajectory = Trajectory { 0.25, 0.5, 0.75, 0.125 };
    MatchTextCache texts;
    benchmark::DoNotOptimize(MatchTextWriter::write(match, texts));
    std::vector<double> figuresMs, encodeMs;
    QElapsedTimer clock;
    for (auto _ : state) {
        match.allActions.back()->evaluation
            = match.allActions.back()->evaluation == Evaluation::plus ? Evaluation::minus : Evaluation::plus;
        clock.start();
        benchmark::DoNotOptimize(MatchTextWriter::write(match, texts));
        encodeMs.push_back(double(clock.nsecsElapsed()) / 1e6);
        clock.start();
        const MatchFigures figures = MatchFigures::of(match);
        benchmark::DoNotOptimize(figures.encode());
        benchmark::DoNotOptimize(figures.encodeShots(&texts));
        figuresMs.push_back(double(clock.nsecsElapsed()) / 1e6);
        state.SetIterationTime(figuresMs.back() / 1e3);
    }
    state.counters["figures_ms"] = median(figuresMs);
    state.counters["kept_encode_ms"] = median(encodeMs);
    state.counters["x_kept_encode"] = median(encodeMs) > 0 ? median(figuresMs) / median(encodeMs) : 0;
}
BENCHMARK(BM_KeptFiguresOfASave)
    ->ArgsProduct({ benchSmoke() ? std::vector<int64_t> { 200 } : std::vector<int64_t> { 500, 2000, 5000 } })
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(benchSize(31, 3));

} // namespace
