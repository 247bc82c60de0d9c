#include "logic/stats/StatsEngine.h"
#include "models/Match.h"

#include <benchmark/benchmark.h>

namespace {

// A scouted match of five sets with `actions` actions spread over a roster of 14
// (the last two never play), with every skill and rating occurring.
Match scoutedMatch(int actions, qint64 firstId = 1)
{
    Match m;
    m.ourTeamName = QStringLiteral("Volley KELM");
    m.opponentName = QStringLiteral("Opponents");
    m.date = DateTime::fromParts(2025, 11, 14, 20, 30);
    for (qint64 i = 0; i < 14; ++i)
        m.players.emplace_back(firstId + i, QStringLiteral("Player %1").arg(i + 1), int(i + 1));
    for (int set = 1; set <= 5; ++set)
        m.sets.push_back(MatchSet { set, 25, 20 + set, std::nullopt });
    DateTime t = m.date;
    for (int i = 0; i < actions; ++i) {
        t = t.addMicros(2000000);
        VolleyballAction a;
        a.skill = kAllSkills[size_t((i * 7 + i / 5) % 4)];
        a.evaluation = kAllEvaluations[size_t((i * 5 + i / 3) % 6)];
        a.timestamp = t;
        a.playerId = firstId + (i * 3) % 12;
        a.setId = 1 + i * 5 / actions;
        m.addAction(a);
    }
    return m;
}

std::vector<int> setNumbersOf(const Match& m)
{
    std::vector<int> out;
    for (const MatchSet& s : m.sets)
        out.push_back(s.setNumber);
    return out;
}

// Everything the statistics table of one match shows: the summary, a section per
// set with actions and the whole match, with every player's row.
void BM_TableFiguresOfOneMatch(benchmark::State& state)
{
    const Match m = scoutedMatch(int(state.range(0)));
    const std::vector<int> sets = setNumbersOf(m);
    for (auto _ : state) {
        StatsTableFigures figures = StatsEngine::tableFigures(m.players, sets, m.sets);
        benchmark::DoNotOptimize(figures);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_TableFiguresOfOneMatch)->Arg(1500)->Unit(benchmark::kMicrosecond);

void BM_TeamStatsOfOneMatch(benchmark::State& state)
{
    const Match m = scoutedMatch(int(state.range(0)));
    for (auto _ : state) {
        TeamStats stats = StatsEngine::calculateTeamStats(m.players, std::nullopt);
        benchmark::DoNotOptimize(stats);
    }
}
BENCHMARK(BM_TeamStatsOfOneMatch)->Arg(1500)->Unit(benchmark::kMicrosecond);

// Thirty matches of 1,500 actions together: the combined roster (one player per
// shirt number holding the actions of all matches) shown as one whole-match table,
// as the multi-match view does, plus the figures of each match on its own.
void BM_TableFiguresOfThirtyMatches(benchmark::State& state)
{
    std::vector<Match> matches;
    for (int i = 0; i < 30; ++i)
        matches.push_back(scoutedMatch(1500, 1 + i * 100));
    std::vector<Player> combined;
    for (const Player& p : matches.front().players)
        combined.emplace_back(p.id, p.name, p.number);
    for (const Match& m : matches)
        for (size_t i = 0; i < m.players.size(); ++i)
            for (const ActionPtr& a : m.players[i].actions)
                combined[i].actions.push_back(a);
    for (auto _ : state) {
        StatsTableFigures together = StatsEngine::tableFigures(combined, {}, {});
        benchmark::DoNotOptimize(together);
    }
    state.SetItemsProcessed(state.iterations() * 30 * 1500);
}
BENCHMARK(BM_TableFiguresOfThirtyMatches)->Unit(benchmark::kMillisecond);

void BM_TableFiguresOfThirtyMatchesEach(benchmark::State& state)
{
    std::vector<Match> matches;
    for (int i = 0; i < 30; ++i)
        matches.push_back(scoutedMatch(1500, 1 + i * 100));
    for (auto _ : state) {
        for (const Match& m : matches) {
            StatsTableFigures figures = StatsEngine::tableFigures(m.players, setNumbersOf(m), m.sets);
            benchmark::DoNotOptimize(figures);
        }
    }
}
BENCHMARK(BM_TableFiguresOfThirtyMatchesEach)->Unit(benchmark::kMillisecond);

} // namespace
