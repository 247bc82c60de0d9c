// One touch on a long match whose document grows with every touch, as in a real
// match: on the real live-match page (scouting tab shown, statistics tab attached)
// from the rating tap until the save returned, against a raw prepared UPDATE of
// the same bytes on the same kind of file.

#include "BenchSupport.h"
#include "app/MainNavigationScreen.h"
#include "core/Clock.h"
#include "features/scouting/RatingButton.h"
#include "features/scouting/RatingRow.h"
#include "features/scouting/ScoutingScreen.h"
#include "l10n/AppLocale.h"
#include "logic/persistence/DatabaseManager.h"
#include "logic/persistence/SqliteDatabase.h"
#include "logic/scouting/ActionBuilder.h"
#include "models/MatchTextWriter.h"

#include <QApplication>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

void BM_TouchGrowingOnLivePage(benchmark::State& state)
{
    BenchStorage storage;
    auto match = std::make_shared<Match>(longMatch(int(state.range(0))));
    if (DatabaseManager::saveMatch(*match) != WriteResult::saved) {
        state.SkipWithError("the match could not be stored");
        return;
    }
    QWidget window;
    AppLocale::setContextLanguage(&window, QStringLiteral("en"));
    LiveRoutines routines;
    routines.match = match;
    routines.onEdit = [] {};
    routines.onExit = [] {};
    auto* page = new MainNavigationScreen(routines, LivePages::standard(), &window);
    window.resize(1280, 800);
    page->resize(1280, 800);
    window.show();
    QApplication::processEvents();
    page->selectTab(MainNavigationScreen::scoutingTab);
    auto* screen = page->findChild<ScoutingScreen*>();
    if (!screen || !page->page(MainNavigationScreen::statsTab)) {
        state.SkipWithError("the live page has no scouting or statistics tab");
        return;
    }
    screen->chooseSet(4);
    screen->selectPlayer(2);

    for (auto _ : state) {
        state.PauseTiming();
        screen->selectSkill(Skill::attack);
        RatingButton* button = screen->findChild<RatingRow*>()->buttonOf(Evaluation::plus);
        // The scout taps a rating that is on screen: the skill's tap is laid out (the
        // layout it asks for is posted while the first events run) before the touch.
        QApplication::processEvents();
        QCoreApplication::sendPostedEvents();
        state.ResumeTiming();

        button->click();
        while (screen->recording())
            QApplication::processEvents();
    }
    state.counters["actions_at_end"] = double(match->allActions.size());
}
BENCHMARK(BM_TouchGrowingOnLivePage)
    ->Arg(benchSize(2000, 200))
    ->Unit(benchmark::kMillisecond)
    ->Iterations(benchSize(1000, 20));

// Baseline: the bytes of the grown match written by a prepared UPDATE alone.
void BM_RawUpdateGrowing(benchmark::State& state)
{
    BenchStorage storage;
    Match match = longMatch(int(state.range(0)));
    if (DatabaseManager::saveMatch(match) != WriteResult::saved) {
        state.SkipWithError("the match could not be stored");
        return;
    }
    SqliteDatabase db;
    if (!db.open(DatabaseManager::filePath())) {
        state.SkipWithError("the file could not be opened");
        return;
    }
    const QString date = match.date.toIso();
    for (auto _ : state) {
        state.PauseTiming();
        match.addAction(ActionBuilder::build(match, 4, 2, Skill::attack, Evaluation::plus, Clock::now()));
        const QByteArray text = MatchTextWriter::write(match);
        SqliteStatement stmt = db.prepare("UPDATE matches SET date = ?, data = ? WHERE id = ?");
        state.ResumeTiming();

        if (!stmt.bind(1, date) || !stmt.bind(2, text) || !stmt.bind(3, *match.id) || (stmt.step(), !stmt.done()))
            state.SkipWithError("update failed");
    }
    state.counters["actions_at_end"] = double(match.allActions.size());
}
// The same number of touches as above, so both documents grow to the same size.
BENCHMARK(BM_RawUpdateGrowing)->Arg(benchSize(2000, 200))->Unit(benchmark::kMillisecond)->Iterations(benchSize(1000, 20));

} // namespace
