#include "BenchApplication.h"
#include "l10n/AppLocalizations.h"
#include "logic/season/SeasonReportPdfService.h"

#include <benchmark/benchmark.h>

namespace {

// A full season: 40 matches (some away, some friendly, every result type) and 30
// training sessions with the attendance of a roster of 14.
SeasonReport fullSeason()
{
    TeamProfile team = TeamProfile::make(QStringLiteral("Volley KELM"), {}, QStringLiteral("team-1"));
    for (int i = 0; i < 14; ++i) {
        TeamPlayer p;
        p.id = QStringLiteral("p%1").arg(i);
        p.firstName = QStringLiteral("Giocatrice");
        p.lastName = QStringLiteral("Numero %1").arg(i + 1);
        p.number = i + 1;
        team.players.append(p);
    }
    team.captainId = QStringLiteral("p3");
    const std::pair<int, int> results[] = { { 3, 0 }, { 3, 1 }, { 3, 2 }, { 2, 3 }, { 1, 3 }, { 0, 3 }, { 2, 1 } };
    std::vector<MatchSummary> matches;
    for (int i = 0; i < 40; ++i) {
        MatchSummary m;
        m.id = i + 1;
        const bool away = i % 3 == 0;
        m.ourTeamName = away ? QStringLiteral("Avversario %1").arg(i) : team.teamName;
        m.opponentName = away ? team.teamName : QStringLiteral("Avversario %1").arg(i);
        m.myTeamIsHome = !away;
        m.isFriendly = i % 7 == 0;
        m.date = DateTime::fromParts(2025 + (i >= 20), 1 + i % 12, 1 + i % 28, 20, 30);
        const auto [won, lost] = results[size_t(i) % std::size(results)];
        int set = 0;
        for (int w = 0; w < won; ++w)
            m.sets.push_back(away ? MatchSet { ++set, 18, 25, std::nullopt } : MatchSet { ++set, 25, 18, std::nullopt });
        for (int l = 0; l < lost; ++l)
            m.sets.push_back(away ? MatchSet { ++set, 25, 21, std::nullopt } : MatchSet { ++set, 21, 25, std::nullopt });
        matches.push_back(m);
    }
    QList<ScheduleEvent> events;
    for (int i = 0; i < 30; ++i) {
        ScheduleEvent e;
        e.id = QStringLiteral("e%1").arg(i);
        e.type = i % 5 == 0 ? EventType::weights : EventType::training;
        e.date = DateTime::fromParts(2025, 1 + i % 12, 1 + i % 27);
        for (int p = 0; p < 14; ++p)
            e.attendances.append(PlayerAttendance { QStringLiteral("p%1").arg(p), AttendanceStatus((i + p) % 4) });
        events.append(e);
    }
    return SeasonReport::build(team, matches, events);
}

// Target: under 1 s for the whole document.
void BM_SeasonReportPdfOf40MatchesAnd30Sessions(benchmark::State& state)
{
    benchApplication();
    const SeasonReport report = fullSeason();
    const AppLocalizations& it = lookupAppLocalizations(QStringLiteral("it"));
    qint64 bytes = 0;
    for (auto _ : state) {
        const auto pdf = SeasonReportPdfService::generate(report, it, QDate(2026, 4, 1));
        bytes = pdf ? pdf->size() : 0;
        benchmark::DoNotOptimize(bytes);
    }
    state.counters["pdf_kB"] = double(bytes) / 1024;
}
BENCHMARK(BM_SeasonReportPdfOf40MatchesAnd30Sessions)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
