#include "logic/rules/MatchRules.h"
#include "models/Match.h"

#include <benchmark/benchmark.h>

namespace {

// A match of five sets scouted live. The measured set holds `rallies` rallies, about
// one in three decided by a point event and the others by a player's action, with
// two touches that decide nothing around each rally, plus substitutions; the other
// four sets hold 50 rallies each so that filtering by set is part of the cost.
Match scoutedMatch(int rallies)
{
    Match m;
    m.ourTeamName = QStringLiteral("Volley KELM");
    m.opponentName = QStringLiteral("Opponents");
    m.date = DateTime::fromParts(2025, 11, 14, 20, 30);
    m.liveScouting = true;
    for (qint64 id = 1; id <= 12; ++id)
        m.players.emplace_back(id, QStringLiteral("Player %1").arg(id), int(id));
    DateTime t = m.date;
    for (int set = 1; set <= 5; ++set) {
        Lineup l;
        l.setId = set;
        l.start = {1, 2, 3, 4, 5, 6};
        l.firstServe = set % 2 == 1;
        l.manualRotation = set == 1 ? 1 : 0;
        const int count = set == 1 ? rallies : 50;
        for (int i = 1; i <= 4; ++i)
            l.subs.push_back(SubEvent{qint64(i), qint64(6 + i), count * i / 5});
        m.lineups.push_back(l);
        // A fixed pattern of won and lost rallies with runs of both.
        for (int r = 0; r < count; ++r) {
            const bool won = (r * 7 + r / 3) % 5 < 3;
            const qint64 player = 1 + r % 6;
            for (int touch = 0; touch < 2; ++touch) {
                t = t.addMicros(1500000);
                VolleyballAction a;
                a.skill = touch == 0 ? Skill::reception : Skill::attack;
                a.evaluation = Evaluation::plus;
                a.timestamp = t;
                a.playerId = player;
                a.setId = set;
                m.addAction(a);
            }
            t = t.addMicros(2500000);
            if (r % 3 == 0) {
                m.genericEvents.push_back(
                    GenericEvent{won ? GenericKind::oppError : GenericKind::ourError, t, set, std::nullopt});
            } else {
                VolleyballAction a;
                a.skill = won ? Skill::attack : Skill::serve;
                a.evaluation = won ? Evaluation::perfect : Evaluation::error;
                a.timestamp = t;
                a.playerId = player;
                a.setId = set;
                m.addAction(a);
            }
        }
    }
    return m;
}

// What the live screen derives after each recorded point: the score bar, the
// rotation and serving side, and the points by rotation of the set.
void BM_ScoreRotationAndPointsByRotation(benchmark::State& state)
{
    const Match m = scoutedMatch(int(state.range(0)));
    for (auto _ : state) {
        benchmark::DoNotOptimize(derivedSetScore(m, 1));
        benchmark::DoNotOptimize(rotationOfSet(m, 1));
        benchmark::DoNotOptimize(pointsByRotation(m, 1));
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ScoreRotationAndPointsByRotation)->Arg(400)->Unit(benchmark::kMicrosecond);

void BM_DerivedSetScore(benchmark::State& state)
{
    const Match m = scoutedMatch(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(derivedSetScore(m, 1));
}
BENCHMARK(BM_DerivedSetScore)->Arg(400)->Unit(benchmark::kMicrosecond);

void BM_RotationOfSet(benchmark::State& state)
{
    const Match m = scoutedMatch(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(rotationOfSet(m, 1));
}
BENCHMARK(BM_RotationOfSet)->Arg(400)->Unit(benchmark::kMicrosecond);

void BM_PointsByRotation(benchmark::State& state)
{
    const Match m = scoutedMatch(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(pointsByRotation(m, 1));
}
BENCHMARK(BM_PointsByRotation)->Arg(400)->Unit(benchmark::kMicrosecond);

// The statistics side: the whole match's rotation card and the rallies on court of
// every set, as the player statistics add them up.
void BM_MatchStatistics(benchmark::State& state)
{
    const Match m = scoutedMatch(int(state.range(0)));
    for (auto _ : state) {
        benchmark::DoNotOptimize(matchPointsByRotation(m));
        for (const Lineup& l : m.lineups)
            benchmark::DoNotOptimize(ralliesOnCourtInSet(m, l.setId));
    }
}
BENCHMARK(BM_MatchStatistics)->Arg(400)->Unit(benchmark::kMicrosecond);

} // namespace
