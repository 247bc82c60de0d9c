// The archive's way in: process start to the painted archive with many long
// matches stored, and the read behind it (kept summaries) against reading them
// from the match texts and against reading every match whole, as the archive
// used to.

#include "BenchSupport.h"
#include "StartupProbe.h"
#include "BenchApplication.h"
#include "PaintTiming.h"
#include "features/archive/ArchiveFilterBar.h"
#include "features/archive/MatchArchiveScreen.h"
#include "l10n/AppLocale.h"
#include "logic/persistence/DatabaseManager.h"
#include "logic/persistence/TeamsService.h"

#include <QAbstractButton>
#include <QDeadlineTimer>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QVBoxLayout>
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
bool storeMatches(int matches, int actionsPerMatch = kActionsPerMatch)
{
    const std::optional<TeamProfile> team = TeamsService::create(QStringLiteral("Volley KELM"));
    if (!team)
        return false;
    Match match = longMatch(actionsPerMatch);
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

// Waits without timing until the chips' 150 ms change of look is over.
void idle(int ms)
{
    const QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired())
        QApplication::processEvents();
}

void click(QAbstractButton* chip)
{
    const QPointF centre = QRectF(chip->rect()).center();
    const QPointF global = chip->mapToGlobal(centre);
    QMouseEvent down(QEvent::MouseButtonPress, centre, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(chip, &down);
    QMouseEvent up(QEvent::MouseButtonRelease, centre, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(chip, &up);
}

// A change of sort or filter on a long archive: the click on a chip until the list
// is painted in its new order (the target is one frame, 16 ms). Next to it, in the
// same run and turn about, the whole window repainted as it stands.
void BM_ArchiveChipClickUntilPainted(benchmark::State& state)
{
    BenchStorage storage;
    // The list shows kept summaries: short matches hold the same as long ones.
    if (!storeMatches(int(state.range(0)), 40)) {
        state.SkipWithError("the matches could not be stored");
        return;
    }
    QWidget window;
    AppLocale::setContextLanguage(&window, QStringLiteral("en"));
    auto* column = new QVBoxLayout(&window);
    column->setContentsMargins(0, 0, 0, 0);
    auto* screen = new MatchArchiveScreen({}, &window);
    column->addWidget(screen);
    window.resize(1024, 700);
    window.show();
    QApplication::setActiveWindow(&window);
    idle(300);
    auto* bar = screen->findChild<ArchiveFilterBar*>();
    if (!bar) {
        state.SkipWithError("the archive shows no list");
        return;
    }
    // The frame after a click: the chips and the list (laid out before it is painted).
    PaintWatch listPainted(screen);
    // A sort, then a filter, in turn; each click changes what the list shows.
    const std::vector<QAbstractButton*> chips{
        bar->sortChip(QStringLiteral("date_asc")),   bar->filterChip(QStringLiteral("official")),
        bar->sortChip(QStringLiteral("won_first")),  bar->filterChip(QStringLiteral("all")),
        bar->sortChip(QStringLiteral("lost_first")), bar->filterChip(QStringLiteral("official")),
        bar->sortChip(QStringLiteral("date_desc")),  bar->filterChip(QStringLiteral("all"))};
    std::vector<double> clicks, repaints;
    std::size_t next = 0;
    QElapsedTimer clock;
    for (auto _ : state) {
        int before = listPainted.paints();
        clock.start();
        click(chips[next]);
        next = (next + 1) % chips.size();
        if (!listPainted.waitPainted(before)) {
            state.SkipWithError("the list was not painted after a click");
            break;
        }
        const double ms = elapsedMs(clock);
        state.SetIterationTime(ms / 1e3);
        clicks.push_back(ms);
        idle(200);

        before = listPainted.paints();
        clock.start();
        // Every widget of the window drawn again, as it stands.
        for (QWidget* widget : window.findChildren<QWidget*>())
            if (widget->isVisible())
                widget->update();
        if (!listPainted.waitPainted(before)) {
            state.SkipWithError("the window was not repainted");
            break;
        }
        repaints.push_back(elapsedMs(clock));
        idle(20);
    }
    const double repaintMs = medianOf(repaints);
    state.counters["click_ms"] = medianOf(clicks);
    state.counters["worst_ms"] = clicks.empty() ? 0 : *std::max_element(clicks.begin(), clicks.end());
    state.counters["repaint_ms"] = repaintMs;
    state.counters["x_repaint"] = repaintMs > 0 ? medianOf(clicks) / repaintMs : 0;
    state.counters["shown"] = screen->shownCount();
}
BENCHMARK(BM_ArchiveChipClickUntilPainted)
    ->Arg(benchSize(3000, 3))
    ->UseManualTime()
    ->Iterations(benchSize(5 * 8, 8))
    ->Unit(benchmark::kMillisecond);

} // namespace
