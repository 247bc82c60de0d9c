// The backup of a season: the whole-data document built and written as a file,
// the file previewed, and merged into an empty store.

#include "BenchSupport.h"
#include "logic/backup/BackupService.h"
#include "logic/persistence/DatabaseManager.h"
#include "logic/persistence/ScheduleService.h"
#include "logic/persistence/TeamsService.h"
#include "logic/persistence/TrainingSheetService.h"

#include <benchmark/benchmark.h>

namespace {

constexpr int kActionsPerMatch = 600;

// A season: `matches` long matches of one team, 40 calendar events, 20 sheets.
bool storeSeason(int matches)
{
    const std::optional<TeamProfile> team = TeamsService::create(QStringLiteral("Volley KELM"));
    if (!team)
        return false;
    Match match = longMatch(kActionsPerMatch);
    const DateTime first = match.date;
    bool ok = DatabaseManager::execForTests("BEGIN");
    for (int i = 0; ok && i < matches; ++i) {
        match.id.reset();
        match.uid.reset();
        match.date = first.addDays(-i);
        ok = DatabaseManager::saveMatch(match) == WriteResult::saved;
    }
    ok = DatabaseManager::execForTests(ok ? "COMMIT" : "ROLLBACK") && ok;
    QList<ScheduleEvent> events;
    for (int i = 0; i < 40; ++i) {
        ScheduleEvent event;
        event.id = QString::number(1700000000000LL + i);
        event.date = first.addDays(i);
        event.teamId = team->id;
        events.append(event);
    }
    ok = ok && ScheduleService::saveAll(events) == WriteResult::saved;
    QList<TrainingSheet> sheets;
    for (int i = 0; i < 20; ++i) {
        TrainingSheet sheet;
        sheet.id = QString::number(1710000000000LL + i);
        sheet.title = QStringLiteral("Ricezione %1").arg(i);
        sheet.teamId = team->id;
        sheets.append(sheet);
    }
    return ok && TrainingSheetService::mergeSheets(sheets).result == WriteResult::saved;
}

QByteArray seasonFile(int matches)
{
    BenchStorage storage;
    if (!storeSeason(matches))
        return {};
    return BackupService::buildFile(std::nullopt);
}

void BM_BackupPreview(benchmark::State& state)
{
    const QByteArray file = seasonFile(int(state.range(0)));
    if (file.isEmpty()) {
        state.SkipWithError("the season could not be stored");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(BackupService::previewBytes(file).matchCount);
}
BENCHMARK(BM_BackupPreview)->Arg(benchSize(300, 2))->Unit(benchmark::kMillisecond)->MinTime(benchMinTime(2));

// The previewed document merged into an empty store (the preview is not timed).
void BM_BackupMergeIntoEmptyStore(benchmark::State& state)
{
    const int matches = int(state.range(0));
    const QByteArray file = seasonFile(matches);
    if (file.isEmpty()) {
        state.SkipWithError("the season could not be stored");
        return;
    }
    const BackupPreview preview = BackupService::previewBytes(file);
    for (auto _ : state) {
        state.PauseTiming();
        {
            BenchStorage empty;
            state.ResumeTiming();
            const BackupResult result = BackupService::importFromPreview(preview, false, false);
            state.PauseTiming();
            if (result.matches != matches)
                state.SkipWithError("not every match was imported");
        }
        state.ResumeTiming();
    }
}
BENCHMARK(BM_BackupMergeIntoEmptyStore)->Arg(benchSize(300, 2))->Unit(benchmark::kMillisecond)->Iterations(benchSize(3, 1));

} // namespace
