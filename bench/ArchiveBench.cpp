// The archive's way in: process start to the archive shown on an X server with
// thousands of scouted matches stored – normally, after an import, after an update, after a
// restore into a fresh installation – and the read behind it (kept summaries)
// against reading them from the match texts and against reading every match
// whole, as the archive used to.

#include "BenchSupport.h"
#include "StartupProbe.h"
#include "XScreen.h"
#include "BenchApplication.h"
#include "PaintTiming.h"
#include "features/archive/ArchiveFilterBar.h"
#include "features/archive/MatchArchiveScreen.h"
#include "l10n/AppLocale.h"
#include "logic/persistence/DatabaseManager.h"
#include "logic/persistence/MatchCardFill.h"
#include "logic/persistence/TeamsService.h"

#include <QAbstractButton>
#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <benchmark/benchmark.h>
#include <map>
#include <memory>
#include <unistd.h>

namespace {

constexpr int kActionsPerMatch = 600;

// What the first start finds in the match file.
enum class StartState {
    normal,       // every match summarised already
    afterImport,  // matches just stored by the import path, never started on
    afterUpdate,  // summaries kept by an older rule, as after an update that reads them differently
    afterRestore, // matches just restored into a fresh installation, whose steps that wait for a team never ran
};

// A folder per size with its matches stored by the import path, never started
// on, kept for the whole run: storing thousands of long matches takes far longer
// than a start, so every home of that size is a copy of it.
// With VK_BENCH_KEEP_HOMES naming a folder, the stored homes are kept there and
// found again by the next run, which then starts timing at once; a home is taken
// only once the file beside it says it was finished.
class BenchHome {
public:
    explicit BenchHome(const QString& name)
    {
        const QString kept = qEnvironmentVariable("VK_BENCH_KEEP_HOMES");
        if (kept.isEmpty()) {
            temporary_ = std::make_unique<QTemporaryDir>();
            path_ = temporary_->isValid() ? temporary_->path() : QString();
            return;
        }
        path_ = QDir(kept).filePath(name);
        QFile done(path_ + QStringLiteral(".done"));
        if (done.open(QIODevice::ReadOnly)) {
            kb_ = done.readAll().toDouble();
            ready_ = true;
            return;
        }
        QDir(path_).removeRecursively();
        if (!QDir().mkpath(path_))
            path_.clear();
    }
    QString path() const { return path_; }
    bool ready() const { return ready_; }
    double kb() const { return kb_; }
    // Marks a kept home finished; true without a kept folder.
    bool finish(double kb)
    {
        kb_ = kb;
        ready_ = true;
        if (temporary_)
            return true;
        QFile done(path_ + QStringLiteral(".done"));
        return done.open(QIODevice::WriteOnly) && done.write(QByteArray::number(kb)) > 0;
    }

private:
    std::unique_ptr<QTemporaryDir> temporary_;
    QString path_;
    double kb_ = 0;
    bool ready_ = false;
};

QString importedHome(int matches, double* kbPerMatch)
{
    static std::map<int, std::unique_ptr<BenchHome>> homes;
    auto it = homes.find(matches);
    if (it == homes.end()) {
        auto home = std::make_unique<BenchHome>(QStringLiteral("imported-%1").arg(matches));
        double kb = 0;
        if (home->path().isEmpty()
            || (!home->ready() && !(StartupProbe::prepareHome(home->path(), matches, &kb) && home->finish(kb))))
            return {};
        it = homes.emplace(matches, std::move(home)).first;
    }
    if (kbPerMatch)
        *kbPerMatch = it->second->kb();
    return it->second->path();
}

// A copy of importedHome(matches) in `into`, byte for byte and on disk; false when
// a file did not copy. A restore commits what it writes, so the start after it finds
// its files on disk, not gigabytes still waiting in the page cache for the first
// sync the application makes.
bool copyImportedHome(int matches, const QString& into)
{
    const QString from = importedHome(matches, nullptr);
    if (from.isEmpty())
        return false;
    QDirIterator files(from, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString file = files.next();
        const QString target = into + file.mid(from.size());
        if (!QDir().mkpath(QFileInfo(target).path()) || !QFile::copy(file, target))
            return false;
        QFile copied(target);
        if (!copied.open(QIODevice::ReadWrite) || ::fsync(copied.handle()) != 0)
            return false;
    }
    return true;
}

// A folder per size, a copy of the imported one started on once, kept for the
// whole run: the normal start, and the one an update ages.
QString normalHome(int matches, double* kbPerMatch)
{
    static std::map<int, std::unique_ptr<BenchHome>> homes;
    auto it = homes.find(matches);
    if (it == homes.end()) {
        auto home = std::make_unique<BenchHome>(QStringLiteral("normal-%1").arg(matches));
        if (home->path().isEmpty()
            || (!home->ready()
                && !(copyImportedHome(matches, home->path()) && StartupProbe::run(home->path()) && home->finish(0))))
            return {};
        it = homes.emplace(matches, std::move(home)).first;
    }
    importedHome(matches, kbPerMatch);
    return it->second->path();
}

// Process start to the archive shown listing every match on an X server (one the
// benchmark starts when none is given), for the matches of one start state, each
// round beside its baseline (before it and after it in turn) in the same run on the
// same screen: a normal start over the same matches (for the normal state, a start
// without any match). Counters (medians over the rounds, with the worst round
// beside): the target's pixels, its own first paint and the paint that lists every
// match, the baseline's pixels, their ratios, peak memory of the child, rows listed,
// text per match.
void startupToArchivePaint(benchmark::State& state, StartState start)
{
    const int matches = int(state.range(0));
    double kb = 0;
    const QString normal = normalHome(matches, &kb);
    double none = 0;
    const QString empty = start == StartState::normal ? normalHome(0, &none) : QString();
    if (normal.isEmpty() || (start == StartState::normal && empty.isEmpty())) {
        state.SkipWithError("the matches could not be stored");
        return;
    }
    QString why;
    const std::unique_ptr<XScreen> x = XScreen::open(&why);
    if (!x) {
        state.SkipWithError(why.toStdString().c_str());
        return;
    }
    std::vector<double> pixels, painted, complete, baseline;
    double rss = 0, baselineRss = 0;
    int rows = 0;
    const QString baseHome = start == StartState::normal ? empty : normal;
    int round = 0;
    for (auto _ : state) {
        QString error;
        // The baseline first in one round and second in the next: whatever a start
        // leaves the next one (a warmer processor, a server busy with the last
        // window's end) falls on both sides alike.
        const bool baseFirst = round++ % 2 == 0;
        std::optional<StartupProbe::Result> base;
        if (baseFirst)
            base = StartupProbe::run(baseHome, &error, x.get());
        std::unique_ptr<QTemporaryDir> imported;
        QString home = normal;
        bool ready = !baseFirst || base.has_value();
        if (ready && (start == StartState::afterImport || start == StartState::afterRestore)) {
            imported = std::make_unique<QTemporaryDir>();
            home = imported->path();
            ready = copyImportedHome(matches, home)
                && (start == StartState::afterImport || StartupProbe::forgetTeamSteps(home));
            error = QStringLiteral("the import failed");
        } else if (ready && start == StartState::afterUpdate) {
            ready = StartupProbe::ageKeptSummaries(home);
            error = QStringLiteral("the kept summaries could not be aged");
        }
        const auto result = ready ? StartupProbe::run(home, &error, x.get()) : std::nullopt;
        if (result && !baseFirst)
            base = StartupProbe::run(baseHome, &error, x.get());
        if (!result || !base) {
            state.SkipWithError(error.toStdString().c_str());
            return;
        }
        state.SetIterationTime(result->pixelsSeconds);
        baseline.push_back(base->pixelsSeconds);
        pixels.push_back(result->pixelsSeconds);
        painted.push_back(result->paintedSeconds);
        complete.push_back(result->completeSeconds);
        rss = std::max(rss, result->maxRssMb);
        baselineRss = std::max(baselineRss, base->maxRssMb);
        rows = result->rows;
    }
    if (rows != matches)
        state.SkipWithError("the archive did not list every stored match");
    const auto worst = [](const std::vector<double>& values) {
        return values.empty() ? 0 : *std::max_element(values.begin(), values.end());
    };
    const double base = medianOf(baseline);
    state.counters["pixels_s"] = medianOf(pixels);
    state.counters["pixels_worst_s"] = worst(pixels);
    state.counters["painted_s"] = medianOf(painted);
    state.counters["complete_s"] = medianOf(complete);
    state.counters["baseline_pixels_s"] = base;
    state.counters["baseline_worst_s"] = worst(baseline);
    state.counters["x_baseline"] = base > 0 ? medianOf(pixels) / base : 0;
    state.counters["peak_rss_mb"] = rss;
    state.counters["baseline_rss_mb"] = baselineRss;
    state.counters["rows"] = rows;
    state.counters["kb_per_match"] = kb;
}

// 3,000 and 10,000 matches; the quick pass only checks that the probe runs, on the smaller.
void startupSizes(benchmark::internal::Benchmark* b)
{
    b->Arg(benchSize(3000, 6));
    if (!benchSmoke())
        b->Arg(10000);
}

void BM_StartupToArchivePaint(benchmark::State& state) { startupToArchivePaint(state, StartState::normal); }
// Fifteen rounds: one start varies by a fifth from the next on a quiet machine (the
// processor time of its window's thread alone by half), and the median of five
// moved the ratio to the empty start by more than the goal's margin from run to run.
BENCHMARK(BM_StartupToArchivePaint)
    ->Apply(startupSizes)
    ->UseManualTime()
    ->Iterations(benchSize(15, 2))
    ->Unit(benchmark::kMillisecond);

void BM_StartupToArchivePaintAfterImport(benchmark::State& state) { startupToArchivePaint(state, StartState::afterImport); }
BENCHMARK(BM_StartupToArchivePaintAfterImport)
    ->Apply(startupSizes)
    ->UseManualTime()
    ->Iterations(benchSize(5, 1))
    ->Unit(benchmark::kMillisecond);

void BM_StartupToArchivePaintAfterUpdate(benchmark::State& state) { startupToArchivePaint(state, StartState::afterUpdate); }
BENCHMARK(BM_StartupToArchivePaintAfterUpdate)
    ->Apply(startupSizes)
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

// The summaries an update left to build: the worker's pass over the file (its own
// connection, parsing in parallel, short writes), interleaved with its baseline, the
// same summaries read from the match texts on the calling thread, as every start
// did before. Scouted matches of realistic weight.
void BM_ArchiveFillMissingSummaries(benchmark::State& state)
{
    BenchStorage storage;
    const std::optional<TeamProfile> team = TeamsService::create(QStringLiteral("Volley KELM"));
    std::vector<Match> matches;
    for (int i = 0; team && i < int(state.range(0)); ++i) {
        matches.push_back(StartupProbe::scoutedMatch(i));
        matches.back().teamId = team->id;
    }
    if (!team || DatabaseManager::insertMatches(matches) != WriteResult::saved) {
        state.SkipWithError("the matches could not be stored");
        return;
    }
    matches.clear();
    std::vector<double> fill, inline_;
    QElapsedTimer clock;
    for (auto _ : state) {
        if (!DatabaseManager::execForTests("UPDATE match_cards SET rule = rule - 1")) {
            state.SkipWithError("the kept summaries could not be aged");
            return;
        }
        clock.start();
        const int built = MatchCardFill::fillFile(DatabaseManager::filePath(), [] { return false; });
        fill.push_back(elapsedMs(clock));
        if (built != int(state.range(0))) {
            state.SkipWithError("the worker did not summarise every match");
            return;
        }
        DatabaseManager::execForTests("UPDATE match_cards SET rule = rule - 1");
        clock.start();
        benchmark::DoNotOptimize(DatabaseManager::getMatchSummariesOfActiveTeam().size());
        inline_.push_back(elapsedMs(clock));
        state.SetIterationTime(fill.back() / 1e3);
    }
    state.counters["fill_ms"] = medianOf(fill);
    state.counters["inline_ms"] = medianOf(inline_);
    state.counters["x_inline"] = medianOf(inline_) > 0 ? medianOf(fill) / medianOf(inline_) : 0;
}
BENCHMARK(BM_ArchiveFillMissingSummaries)
    ->Arg(benchSize(1000, 6))
    ->UseManualTime()
    ->Iterations(benchSize(5, 1))
    ->Unit(benchmark::kMillisecond);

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

void BM_StartupToArchivePaintAfterRestore(benchmark::State& state) { startupToArchivePaint(state, StartState::afterRestore); }
BENCHMARK(BM_StartupToArchivePaintAfterRestore)
    ->Arg(benchSize(3000, 6))
    ->Arg(benchSize(10000, 12))
    ->UseManualTime()
    ->Iterations(benchSize(5, 1))
    ->Unit(benchmark::kMillisecond);
