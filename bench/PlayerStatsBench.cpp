#include "BenchSupport.h"
#include "logic/players/PlayerAggregate.h"
#include "logic/players/PlayerStatsData.h"
#include "logic/players/RankingMetric.h"
#include "logic/players/TeamRanking.h"
#include "l10n/AppLocale.h"
#include "models/ScheduleEvent.h"

#include <benchmark/benchmark.h>

namespace {

// A season: matches of 300 live-scouted actions with a lineup per set, a week apart,
// and two training sessions a week with every roster player's attendance.
struct Season {
    std::vector<Match> matches;
    QList<ScheduleEvent> events;
    QList<TeamPlayer> roster;
};

Season season(int matches, int players)
{
    Season s;
    for (int i = 0; i < players; ++i) {
        TeamPlayer p;
        p.id = QStringLiteral("p%1").arg(i + 1);
        p.firstName = QStringLiteral("Player");
        p.lastName = QString::number(i + 1);
        p.number = i + 1;
        s.roster.append(p);
    }
    for (int i = 0; i < matches; ++i) {
        Match m = longMatch(300);
        m.date = m.date.addDays(7 * i);
        s.matches.push_back(std::move(m));
        for (int k = 0; k < 2; ++k) {
            ScheduleEvent e;
            e.id = QStringLiteral("e%1-%2").arg(i).arg(k);
            e.type = k == 0 ? EventType::training : EventType::weights;
            e.date = DateTime::fromParts(2025, 9, 1).addDays(7 * i + 2 * k + 1);
            for (const TeamPlayer& p : s.roster)
                e.attendances.append(
                    PlayerAttendance { p.id, (i + k + p.number) % 4 ? AttendanceStatus::presente : AttendanceStatus::assente });
            s.events.append(e);
        }
    }
    return s;
}

// The player page's data of one player over a 40-match season (target: under 20 ms).
void BM_PlayerSeasonData(benchmark::State& state)
{
    const Season s = season(benchSize(40, 2), 20);
    for (auto _ : state) {
        PlayerStatsData data = PlayerStatsData::build(s.matches, s.events, 3, QStringLiteral("p3"), QStringLiteral("Volley KELM"));
        benchmark::DoNotOptimize(data);
    }
}
BENCHMARK(BM_PlayerSeasonData)->Unit(benchmark::kMillisecond)->MinTime(benchMinTime(0.5));

// The ranking page of 20 players over 40 matches: the aggregates and every one of
// the eleven rankings (target: under 100 ms).
void BM_TeamRankingOfASeason(benchmark::State& state)
{
    const Season s = season(benchSize(40, 2), 20);
    const std::vector<RankingMetric> metrics = RankingMetric::all(AppLocale::texts());
    for (auto _ : state) {
        const std::vector<PlayerAggregate> aggs = PlayerAggregate::buildAll(s.matches, s.events, s.roster);
        for (const RankingMetric& metric : metrics) {
            TeamRanking ranking = TeamRanking::of(aggs, metric);
            benchmark::DoNotOptimize(ranking);
        }
    }
}
BENCHMARK(BM_TeamRankingOfASeason)->Unit(benchmark::kMillisecond)->MinTime(benchMinTime(0.5));

} // namespace
