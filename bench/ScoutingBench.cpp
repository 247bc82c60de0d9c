// One recorded touch on a long match, from the rating tap to the saved match and the
// score derived again, on the real scouting screen and on its logic alone.

#include "BenchSupport.h"
#include "core/Clock.h"
#include "features/scouting/RatingRow.h"
#include "features/scouting/RatingButton.h"
#include "features/scouting/ScoutingScreen.h"
#include "logic/scouting/OpenMatch.h"
#include "l10n/AppLocale.h"
#include "logic/persistence/DatabaseManager.h"
#include "logic/rules/MatchRules.h"
#include "logic/scouting/ActionBuilder.h"
#include "logic/scouting/CourtSituation.h"
#include "logic/scouting/OpenSets.h"
#include "models/Match.h"

#include <QApplication>
#include <QAbstractButton>
#include <QKeyEvent>
#include <QVBoxLayout>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

// The last action of the match goes, so that every iteration records onto the same
// 2,000 actions (not timed).
void dropNewest(Match& match)
{
    if (!match.allActions.empty())
        match.removeAction(match.allActions.back());
}

void BM_ScoutingRatingTapOnScreen(benchmark::State& state)
{
    BenchStorage storage;
    Match match = longMatch(int(state.range(0)));
    if (DatabaseManager::saveMatch(match) != WriteResult::saved) {
        state.SkipWithError("the match could not be stored");
        return;
    }
    // The match lives on this frame; the owner only borrows it.
    OpenMatch owner(std::shared_ptr<Match>(std::shared_ptr<Match>(), &match));
    QWidget window;
    AppLocale::setContextLanguage(&window, QStringLiteral("en"));
    auto* screen = new ScoutingScreen(owner, &window);
    window.resize(1000, 800);
    screen->resize(1000, 800);
    window.show();
    QApplication::processEvents();
    screen->chooseSet(4);
    screen->selectPlayer(2);

    for (auto _ : state) {
        state.PauseTiming();
        dropNewest(match);
        screen->selectSkill(Skill::attack);
        RatingButton* button = screen->findChild<RatingRow*>()->buttonOf(Evaluation::plus);
        QApplication::processEvents();
        state.ResumeTiming();

        button->click();
        while (screen->recording())
            QApplication::processEvents();
        benchmark::DoNotOptimize(derivedSetScore(match, screen->currentSet()));
    }
    state.counters["actions"] = double(match.allActions.size());
}
BENCHMARK(BM_ScoutingRatingTapOnScreen)->Arg(benchSize(2000, 200))->Unit(benchmark::kMillisecond)->MinTime(benchMinTime(2.0));

// A scout at the keyboard: the shirt number and the skill's letter are typed (not
// timed), then from the press of the rating's symbol to the match saved and the
// score bar painted with the new score. The first three sets are closed, so the
// screen opens on set 4, the one in play.
void BM_ScoutingRatingKeyOnScreen(benchmark::State& state)
{
    BenchStorage storage;
    Match match = longMatch(int(state.range(0)));
    for (MatchSet& set : match.sets) {
        if (set.setNumber <= 3) {
            const SetScore score = derivedSetScore(match, set.setNumber);
            set.ourScore = score.us;
            set.opponentScore = score.them;
        }
    }
    if (DatabaseManager::saveMatch(match) != WriteResult::saved) {
        state.SkipWithError("the match could not be stored");
        return;
    }
    OpenMatch owner(std::shared_ptr<Match>(std::shared_ptr<Match>(), &match));
    QWidget window;
    AppLocale::setContextLanguage(&window, QStringLiteral("en"));
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* screen = new ScoutingScreen(owner, &window);
    layout->addWidget(screen);
    window.resize(1280, 800);
    window.show();
    QApplication::setActiveWindow(&window);
    QApplication::processEvents();
    if (screen->currentSet() != 4) {
        state.SkipWithError("the screen did not open on the set in play");
        return;
    }
    PaintCounter painted;
    screen->findChild<QWidget*>(QStringLiteral("scoreValueLeft"))->installEventFilter(&painted);

    for (auto _ : state) {
        state.PauseTiming();
        dropNewest(match);
        // Shown as an undo would show it: the score bar follows the owner's
        // announcement, not the screen's refresh. Without it the bar kept the score
        // of the dropped touch, the next touch changed no text and nothing was ever
        // painted to wait for.
        owner.announce();
        // The set in play is long past 25 points: the set-end question is answered
        // "not yet", as a scout would.
        for (QAbstractButton* notYet : QApplication::activeModalWidget()
                                           ? QApplication::activeModalWidget()->findChildren<QAbstractButton*>(
                                                 QStringLiteral("setDoneNo"))
                                           : QList<QAbstractButton*>{})
            notYet->click();
        QApplication::processEvents();
        typeKey(screen, QStringLiteral("3"));
        typeKey(screen, QStringLiteral("a"));
        QApplication::processEvents();
        const int paintsBefore = painted.paints;
        const size_t actionsBefore = match.allActions.size();
        if (screen->selectedSkill() != Skill::attack) {
            state.SkipWithError("the keys did not reach the screen");
            return;
        }
        state.ResumeTiming();

        typeKey(screen, QStringLiteral("#"));
        if (!processEventsUntil([&] { return !screen->recording() && painted.paints != paintsBefore; })) {
            state.SkipWithError("the touch was never shown");
            return;
        }
        if (match.allActions.size() != actionsBefore + 1)
            state.SkipWithError("the key recorded nothing");
    }
    state.counters["actions"] = double(match.allActions.size());
}
BENCHMARK(BM_ScoutingRatingKeyOnScreen)->Arg(benchSize(2000, 500))->Unit(benchmark::kMillisecond)->MinTime(benchMinTime(2.0));

// The same chain without widgets: build the action from the lineup, append it, save
// the whole match, derive the score, the open sets and the court again.
void BM_ScoutingRecordLogicAndSave(benchmark::State& state)
{
    BenchStorage storage;
    Match match = longMatch(int(state.range(0)));
    if (DatabaseManager::saveMatch(match) != WriteResult::saved) {
        state.SkipWithError("the match could not be stored");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        dropNewest(match);
        state.ResumeTiming();

        match.addAction(ActionBuilder::build(match, 4, 2, Skill::attack, Evaluation::plus, Clock::now()));
        if (DatabaseManager::saveMatch(match) != WriteResult::saved)
            state.SkipWithError("save failed");
        benchmark::DoNotOptimize(derivedSetScore(match, 4));
        benchmark::DoNotOptimize(OpenSets::of(match));
        benchmark::DoNotOptimize(CourtSituation::of(match, 4).zones());
    }
}
BENCHMARK(BM_ScoutingRecordLogicAndSave)->Arg(benchSize(2000, 200))->Unit(benchmark::kMillisecond)->MinTime(benchMinTime(2.0));

}  // namespace
