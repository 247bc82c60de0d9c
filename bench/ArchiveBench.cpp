// The archive's way in: process start to the painted archive with many long
// matches stored, and the read behind it (kept summaries) against reading them
// from the match texts and against reading every match whole, as the archive
// used to.

#include "BenchSupport.h"
#include "StartupProbe.h"
#include "BenchApplication.h"
#include "features/archive/MatchArchiveScreen.h"
#include "l10n/AppLocale.h"
#include "logic/persistence/DatabaseManager.h"
#include "logic/persistence/TeamsService.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

constexpr int kActionsPerMatch = 600;

// Process start to the archive's first frame; 0 matches is the baseline (what a
// start costs without data). Counters: peak memory of the child and rows shown.
// With `forget`, every start finds no kept summaries and reads the match texts, as
// the first start of this version does (and every start did before).
void startupToArchivePaint(benchmark::State& state, bool forget)
{
    const int matches = int(state.range(0));
    QTemporaryDir home;
    if (!StartupProbe::prepareHome(home.path(), matches, kActionsPerMatch)) {
        state.SkipWithError("the matches could not be stored");
        return;
    }
    double rss = 0;
    int rows = 0;
    for (auto _ : state) {
        if (forget && !StartupProbe::forgetKeptSummaries(home.path())) {
            state.SkipWithError("the kept summaries could not be dropped");
            return;
        }
        QString error;
        const auto result = StartupProbe::run(home.path(), &error);
        if (!result) {
            state.SkipWithError(error.toStdString().c_str());
            return;
        }
        state.SetIterationTime(result->seconds);
        rss = std::max(rss, result->maxRssMb);
        rows = result->rows;
    }
    if (rows != matches)
        state.SkipWithError("the archive did not show every stored match");
    state.counters["peak_rss_mb"] = rss;
    state.counters["rows"] = rows;
}

void BM_StartupToArchivePaint(benchmark::State& state) { startupToArchivePaint(state, false); }
BENCHMARK(BM_StartupToArchivePaint)
    ->Arg(0)
    ->Arg(benchSize(300, 3))
    ->Arg(benchSize(3000, 6))
    ->UseManualTime()
    ->Iterations(benchSize(5, 1))
    ->Unit(benchmark::kMillisecond);

// Baseline: the same starts reading every summary from the match texts.
void BM_StartupToArchivePaintFromTexts(benchmark::State& state) { startupToArchivePaint(state, true); }
BENCHMARK(BM_StartupToArchivePaintFromTexts)
    ->Arg(benchSize(300, 3))
    ->Arg(benchSize(3000, 6))
    ->UseManualTime()
    ->Iterations(benchSize(5, 1))
    ->Unit(benchmark::kMillisecond);

// Stores `matches` long matches of the active team.
bool storeMatches(int matches)
{
    const std::optional<TeamProfile> team = TeamsService::create(QStringLiteral("Volley KELM"));
    if (!team)
        return false;
    Match match = longMatch(kActionsPerMatch);
    const DateTime first = match.date;
    bool ok = DatabaseManager::execForTests("BEGIN");
    for (int i = 0; ok && i < matches; ++i) {
        match.id.reset();
        match.uid.reset();
        match.date = first.addDays(-i);
        ok = DatabaseManager::saveMatch(match) == WriteResult::saved;
    }
    return DatabaseManager::execForTests(ok ? "COMMIT" : "ROLLBACK") && ok;
}

void BM_ArchiveReadSummaries(benchmark::State& state)
{
    BenchStorage storage;
    if (!storeMatches(int(state.range(0)))) {
        state.SkipWithError("the matches could not be stored");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(DatabaseManager::getMatchSummariesOfActiveTeam().size());
}
BENCHMARK(BM_ArchiveReadSummaries)->Arg(benchSize(300, 3))->Unit(benchmark::kMillisecond)->MinTime(benchMinTime(1.0));

// Baseline: every summary read from its match's text (nothing kept yet).
void BM_ArchiveReadSummariesFromTexts(benchmark::State& state)
{
    BenchStorage storage;
    if (!storeMatches(int(state.range(0)))) {
        state.SkipWithError("the matches could not be stored");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        const bool dropped = DatabaseManager::execForTests("DELETE FROM match_cards");
        state.ResumeTiming();
        if (!dropped)
            state.SkipWithError("the kept summaries could not be dropped");
        benchmark::DoNotOptimize(DatabaseManager::getMatchSummariesOfActiveTeam().size());
    }
}
BENCHMARK(BM_ArchiveReadSummariesFromTexts)->Arg(benchSize(300, 3))->Unit(benchmark::kMillisecond)->MinTime(benchMinTime(1.0));

// Baseline: every match decoded whole, as the archive read them before.
void BM_ArchiveReadWholeMatches(benchmark::State& state)
{
    BenchStorage storage;
    if (!storeMatches(int(state.range(0)))) {
        state.SkipWithError("the matches could not be stored");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(DatabaseManager::getMatchesOfActiveTeam().size());
}
BENCHMARK(BM_ArchiveReadWholeMatches)->Arg(benchSize(300, 3))->Unit(benchmark::kMillisecond)->MinTime(benchMinTime(1.0));

// A change of sort or filter on a long archive: the list arranged again and its
// first cards built and laid out (the target is one frame, 16 ms).
void BM_ArchiveRelistOnChipChange(benchmark::State& state)
{
    BenchStorage storage;
    if (!storeMatches(int(state.range(0)))) {
        state.SkipWithError("the matches could not be stored");
        return;
    }
    QWidget window;
    AppLocale::setContextLanguage(&window, QStringLiteral("en"));
    auto* screen = new MatchArchiveScreen({}, &window);
    window.resize(1024, 700);
    screen->resize(1024, 700);
    window.show();
    QApplication::processEvents();
    const QStringList sorts{QStringLiteral("date_asc"), QStringLiteral("won_first"), QStringLiteral("lost_first"),
                            QStringLiteral("date_desc")};
    int step = 0;
    // Each round is one change: a sort, then a filter, in turn.
    for (auto _ : state) {
        if (step % 2 == 0)
            screen->setSortMode(sorts[(step / 2) % sorts.size()]);
        else
            screen->setFilterMode((step / 2) % 2 ? QStringLiteral("official") : QStringLiteral("all"));
        ++step;
        QApplication::processEvents();
    }
    state.counters["shown"] = screen->shownCount();
}
BENCHMARK(BM_ArchiveRelistOnChipChange)->Arg(benchSize(300, 3))->Unit(benchmark::kMillisecond)->MinTime(benchMinTime(1.0));

} // namespace
