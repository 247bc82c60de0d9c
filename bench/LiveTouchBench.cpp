// The touch a scout waits for on a long match: on the application's live-match page
// (as the main flow builds it, with its owner), from the rating key as typed until the
// match is saved and the score on screen painted with the new point. Each iteration is
// followed by its baseline: the same bytes written by a prepared UPDATE through a
// connection of its own to the same file. Both are reported (medians) with their ratio.

#include "BenchSupport.h"
#include "app/MainFlowScreens.h"
#include "features/scouting/ScoutingScreen.h"
#include "l10n/AppLocale.h"
#include "logic/persistence/DatabaseManager.h"
#include "logic/persistence/SqliteDatabase.h"
#include "core/Clock.h"
#include "logic/rules/MatchRules.h"
#include "logic/scouting/ActionBuilder.h"
#include "logic/scouting/OpenMatch.h"
#include "models/MatchTextWriter.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QVBoxLayout>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const size_t mid = values.size() / 2;
    return values.size() % 2 ? values[mid] : (values[mid - 1] + values[mid]) / 2;
}

void BM_TouchKeyOnLivePage(benchmark::State& state)
{
    BenchStorage storage;
    auto match = std::make_shared<Match>(longMatch(int(state.range(0))));
    // The first three sets are over: the page opens on set 4, the one in play.
    for (MatchSet& set : match->sets) {
        if (set.setNumber <= 3) {
            const SetScore score = derivedSetScore(*match, set.setNumber);
            set.ourScore = score.us;
            set.opponentScore = score.them;
        }
    }
    if (DatabaseManager::saveMatch(*match) != WriteResult::saved) {
        state.SkipWithError("the match could not be stored");
        return;
    }
    SqliteDatabase raw;
    if (!raw.open(DatabaseManager::filePath())) {
        state.SkipWithError("the file could not be opened a second time");
        return;
    }
    SqliteStatement update = raw.prepare("UPDATE matches SET date = ?, data = ? WHERE id = ?");
    const QString date = match->date.toIso();

    QWidget window;
    AppLocale::setContextLanguage(&window, QStringLiteral("en"));
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    LiveRoutines routines;
    routines.match = match;
    routines.owner = std::make_shared<OpenMatch>(match);
    routines.onEdit = [] {};
    routines.onExit = [] {};
    layout->addWidget(MainFlowScreens::standard().live(routines, &window));
    window.resize(1280, 800);
    window.show();
    QApplication::setActiveWindow(&window);
    QApplication::processEvents();
    auto* screen = window.findChild<ScoutingScreen*>();
    if (!screen || screen->currentSet() != 4) {
        state.SkipWithError("the live page did not open on the set in play");
        return;
    }
    PaintCounter painted;
    screen->findChild<QWidget*>(QStringLiteral("scoreValueLeft"))->installEventFilter(&painted);

    std::vector<double> touchMs;
    std::vector<double> rawMs;
    QElapsedTimer clock;
    for (auto _ : state) {
        // Not timed: back to the same number of actions, shown as an undo shows it; the
        // set-end question answered "not yet"; the shirt number and the skill typed.
        match->removeAction(match->allActions.back());
        routines.owner->announce();
        if (QWidget* modal = QApplication::activeModalWidget()) {
            for (QAbstractButton* notYet : modal->findChildren<QAbstractButton*>(QStringLiteral("setDoneNo")))
                notYet->click();
        }
        QApplication::processEvents();
        typeKey(screen, QStringLiteral("3"));
        typeKey(screen, QStringLiteral("a"));
        QApplication::processEvents();
        if (screen->selectedSkill() != Skill::attack) {
            state.SkipWithError("the keys did not reach the screen");
            return;
        }
        const int paintsBefore = painted.paints;
        const size_t actionsBefore = match->allActions.size();

        clock.start();
        typeKey(screen, QStringLiteral("#"));
        if (!processEventsUntil([&] { return !screen->recording() && painted.paints != paintsBefore; })) {
            state.SkipWithError("the touch was never shown");
            return;
        }
        const double touch = double(clock.nsecsElapsed()) / 1e6;
        if (match->allActions.size() != actionsBefore + 1) {
            state.SkipWithError("the key recorded nothing");
            return;
        }

        // The baseline writes exactly the bytes the touch stored.
        const QByteArray text = MatchTextWriter::write(*match);
        clock.start();
        update.reset();
        if (!update.bind(1, date) || !update.bind(2, text) || !update.bind(3, *match->id) || (update.step(), !update.done())) {
            state.SkipWithError("the raw update failed");
            return;
        }
        update.reset();
        const double plain = double(clock.nsecsElapsed()) / 1e6;

        touchMs.push_back(touch);
        rawMs.push_back(plain);
        state.SetIterationTime(touch / 1000.0);
    }
    state.counters["actions"] = double(match->allActions.size());
    state.counters["touch_ms"] = median(touchMs);
    state.counters["raw_update_ms"] = median(rawMs);
    state.counters["ratio"] = median(rawMs) > 0 ? median(touchMs) / median(rawMs) : 0;
    state.counters["wal_mb"] = double(QFileInfo(DatabaseManager::filePath() + QStringLiteral("-wal")).size()) / 1e6;
    state.counters["bytes"] = double(MatchTextWriter::write(*match).size());
}
BENCHMARK(BM_TouchKeyOnLivePage)
    ->ArgsProduct({benchSmoke() ? std::vector<int64_t>{200} : std::vector<int64_t>{500, 2000, 5000}})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(benchSize(200, 5));

// Where the stored part of a touch goes: the application's save of the match (encoding
// and its own UPDATE on its long-lived connection), the encoding alone, and the raw
// UPDATE of the same bytes through a connection of its own, interleaved per iteration.
void BM_TouchSaveAgainstRawUpdate(benchmark::State& state)
{
    BenchStorage storage;
    Match match = longMatch(int(state.range(0)));
    if (DatabaseManager::saveMatch(match) != WriteResult::saved) {
        state.SkipWithError("the match could not be stored");
        return;
    }
    SqliteDatabase raw;
    if (!raw.open(DatabaseManager::filePath())) {
        state.SkipWithError("the file could not be opened a second time");
        return;
    }
    SqliteStatement update = raw.prepare("UPDATE matches SET date = ?, data = ? WHERE id = ?");
    const QString date = match.date.toIso();
    std::vector<double> saveMs;
    std::vector<double> encodeMs;
    std::vector<double> rawMs;
    QElapsedTimer clock;
    for (auto _ : state) {
        match.removeAction(match.allActions.back());
        match.addAction(ActionBuilder::build(match, 4, 2, Skill::attack, Evaluation::plus, Clock::now()));

        clock.start();
        if (DatabaseManager::saveMatch(match) != WriteResult::saved) {
            state.SkipWithError("save failed");
            return;
        }
        saveMs.push_back(double(clock.nsecsElapsed()) / 1e6);

        clock.start();
        const QByteArray text = MatchTextWriter::write(match);
        encodeMs.push_back(double(clock.nsecsElapsed()) / 1e6);

        clock.start();
        update.reset();
        if (!update.bind(1, date) || !update.bind(2, text) || !update.bind(3, *match.id) || (update.step(), !update.done())) {
            state.SkipWithError("the raw update failed");
            return;
        }
        update.reset();
        rawMs.push_back(double(clock.nsecsElapsed()) / 1e6);
        state.SetIterationTime(saveMs.back() / 1000.0);
    }
    state.counters["save_ms"] = median(saveMs);
    state.counters["encode_ms"] = median(encodeMs);
    state.counters["own_update_ms"] = median(saveMs) - median(encodeMs);
    state.counters["raw_update_ms"] = median(rawMs);
    state.counters["ratio"] = median(rawMs) > 0 ? median(saveMs) / median(rawMs) : 0;
}
BENCHMARK(BM_TouchSaveAgainstRawUpdate)
    ->ArgsProduct({benchSmoke() ? std::vector<int64_t>{200} : std::vector<int64_t>{500, 2000, 5000}})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(benchSize(300, 5));

} // namespace
