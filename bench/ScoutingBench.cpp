// One recorded touch on a long match, from the rating tap to the saved match and the
// score derived again, on the real scouting screen and on its logic alone.

#include "core/Clock.h"
#include "features/scouting/RatingRow.h"
#include "features/scouting/RatingButton.h"
#include "features/scouting/ScoutingScreen.h"
#include "l10n/AppLocale.h"
#include "logic/persistence/DatabaseManager.h"
#include "logic/rules/MatchRules.h"
#include "logic/scouting/ActionBuilder.h"
#include "logic/scouting/CourtSituation.h"
#include "logic/scouting/OpenSets.h"
#include "models/Match.h"
#include "platform/AppPaths.h"
#include "platform/PreferenceStore.h"

#include "BenchApplication.h"

#include <QApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

// A live-scouted match of four sets with `actions` actions in all: each rally two
// touches that decide nothing and one that decides it, a point event now and then,
// a lineup for every set. The touches are recorded in set 4, the one in play.
Match longMatch(int actions)
{
    Match m;
    m.ourTeamName = QStringLiteral("Volley KELM");
    m.opponentName = QStringLiteral("Opponents");
    m.date = DateTime::fromParts(2025, 11, 14, 20, 30);
    m.liveScouting = true;
    m.myTeamIsHome = true;
    for (qint64 id = 1; id <= 12; ++id)
        m.players.emplace_back(id, QStringLiteral("Player %1").arg(id), int(id) + 1,
                               id == 3 || id == 6 ? QStringList{QStringLiteral("Centrale")} : QStringList{});
    for (int set = 1; set <= 5; ++set) {
        m.sets.push_back(MatchSet{set, 0, 0, std::nullopt});
        Lineup l;
        l.setId = set;
        l.start = {1, 2, 3, 4, 5, 6};
        l.firstServe = set % 2 == 1;
        l.liberos.push_back(LiberoSlot{12, {}});
        m.lineups.push_back(l);
    }
    DateTime t = m.date;
    const int perSet = actions / 4;
    for (int i = 0; i < actions; ++i) {
        const int set = std::min(4, 1 + i / perSet);
        t = t.addMicros(2000000);
        VolleyballAction a;
        a.timestamp = t;
        a.playerId = 1 + i % 6;
        a.setId = set;
        const bool decides = i % 3 == 2;
        a.skill = decides ? ((i / 3) % 2 == 0 ? Skill::attack : Skill::serve) : Skill::reception;
        a.evaluation = decides ? ((i / 3) % 2 == 0 ? Evaluation::perfect : Evaluation::error) : Evaluation::plus;
        a.zone = 1 + i % 6;
        a.rotationIndex = i % 6;
        m.addAction(a);
        if (i % 20 == 0)
            m.genericEvents.push_back(GenericEvent{GenericKind::oppError, t.addMicros(500000), set, std::nullopt});
    }
    return m;
}

// A data folder and an in-memory preference store for the run, the database open.
class BenchStorage {
public:
    BenchStorage()
    {
        AppPaths::setDataDirOverride(dir_.path() + QStringLiteral("/data"));
        AppPaths::setConfigDirOverride(dir_.path() + QStringLiteral("/config"));
        Preferences::setStore(std::make_unique<MemoryPreferenceStore>());
        DatabaseManager::init();
    }
    ~BenchStorage()
    {
        DatabaseManager::close();
        Preferences::setStore(nullptr);
        AppPaths::setDataDirOverride({});
        AppPaths::setConfigDirOverride({});
    }

private:
    QTemporaryDir dir_;
};

QApplication& application()
{
    return benchApplication();
}

// The last action of the match goes, so that every iteration records onto the same
// 2,000 actions (not timed).
void dropNewest(Match& match)
{
    if (!match.allActions.empty())
        match.removeAction(match.allActions.back());
}

void BM_ScoutingRatingTapOnScreen(benchmark::State& state)
{
    application();
    BenchStorage storage;
    Match match = longMatch(int(state.range(0)));
    if (DatabaseManager::saveMatch(match) != WriteResult::saved) {
        state.SkipWithError("the match could not be stored");
        return;
    }
    QWidget window;
    AppLocale::setContextLanguage(&window, QStringLiteral("en"));
    auto* screen = new ScoutingScreen(match, &window);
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
BENCHMARK(BM_ScoutingRatingTapOnScreen)->Arg(2000)->Unit(benchmark::kMillisecond)->MinTime(2.0);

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
BENCHMARK(BM_ScoutingRecordLogicAndSave)->Arg(2000)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
