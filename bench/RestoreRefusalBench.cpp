// A restore of a club's calendar into a preference file too full to take it: the
// restore must be refused at its last check before anything is written. Timed are
// the two steps the backup card runs on the window's thread (planning the restore,
// then staging and checking its preferences), each with the peak memory it adds,
// and the size check alone; beside them, a plain parse of the same backup's bytes.
#include "BenchSupport.h"
#include "logic/backup/BackupImportError.h"
#include "logic/backup/BackupImporter.h"
#include "logic/backup/BackupService.h"
#include "logic/persistence/ScheduleService.h"
#include "logic/persistence/TeamsService.h"
#include "models/ScheduleEvent.h"
#include "models/TeamProfile.h"
#include "platform/PreferenceStore.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <benchmark/benchmark.h>
#include <algorithm>
#include <memory>

namespace {

const QString kTeam = QStringLiteral("t-restored");

// `count` events of one team as a club's calendar holds them: trainings and matches
// a few a day, each with its gym, address and `notes`.
QList<ScheduleEvent> calendarOf(int count, const QString& notes)
{
    QList<ScheduleEvent> events;
    const DateTime start = DateTime::fromParts(2025, 1, 1, 0, 0);
    for (int i = 0; i < count; ++i) {
        ScheduleEvent e;
        e.id = QStringLiteral("event-%1").arg(i);
        e.type = i % 5 == 0 ? EventType::match : EventType::training;
        e.date = start.addDays(i / 8);
        e.teamId = kTeam;
        e.title = QStringLiteral("Allenamento");
        e.startTime = QStringLiteral("18:30");
        e.endTime = QStringLiteral("20:30");
        e.gymName = QStringLiteral("Palestra comunale");
        e.gymAddress = QStringLiteral("Via dello Sport 12, 20100 Milano");
        e.notes = notes;
        events.append(std::move(e));
    }
    return events;
}

// A backup of the team and its calendar as the application writes it.
QByteArray calendarBackup(const QList<ScheduleEvent>& calendar)
{
    TeamProfile team;
    team.id = kTeam;
    team.teamName = QStringLiteral("Falcons");
    Json events = Json::array();
    for (const ScheduleEvent& e : calendar)
        events.push_back(e.toJson());
    return BackupService::fileBytes(
        Json{{"version", 8}, {"matches", Json::array()}, {"schedule", events}, {"teams", Json::array({team.toJson()})}});
}

// Times one step and the memory it adds over what was resident before it.
struct Step {
    double ms = 0;
    double addedMb = 0;

    template <class Work> void measure(Work&& work)
    {
        resetPeakMemory();
        const double before = processMemoryMb("VmRSS:");
        QElapsedTimer timer;
        timer.start();
        work();
        ms = std::max(ms, double(timer.nsecsElapsed()) / 1e6);
        addedMb = std::max(addedMb, processMemoryMb("VmHWM:") - before);
    }
};

void BM_RestoreRefusedAtTheLastCheck(benchmark::State& state)
{
    const int count = benchSize(int(state.range(0)), 500);
    BenchStorage storage;
    // The file store the application uses, holding the same calendar with shorter
    // notes and filled up to a few bytes an event below its cap: the restored
    // calendar's longer notes are what no longer fits.
    const QString prefs = storage.path() + QStringLiteral("/config/preferences.json");
    Preferences::setStore(std::make_unique<JsonFilePreferenceStore>(prefs));
    const qint64 bulk = JsonFilePreferenceStore::kMaxFileBytes - 4LL * count;
    if (ScheduleService::saveAll(calendarOf(count, QStringLiteral("Ginocchiere."))) != WriteResult::saved
        || !Preferences::store().setString(QStringLiteral("bulk_v1"), QString())
        || !Preferences::store().setString(QStringLiteral("bulk_v1"), QString(bulk - QFileInfo(prefs).size(), QLatin1Char('x')))) {
        state.SkipWithError("the preference file could not be filled");
        return;
    }
    const QByteArray backup = calendarBackup(calendarOf(count, QStringLiteral("Portare ginocchiere e \"borraccia\".")));
    const QString path = storage.path() + QStringLiteral("/calendar-backup.json");
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(backup) != backup.size()) {
        state.SkipWithError("the backup could not be written");
        return;
    }
    file.close();
    // The teams' one-time migration marks itself done on first reading, as at start.
    (void)TeamsService::loadAll();
    const QByteArray before = [&prefs] {
        QFile f(prefs);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();

    const QString restoredText = QString::fromUtf8(backup);
    Step plan, prepare, fit, baseline;
    bool refused = true;
    for (auto _ : state) {
        // Read on a worker in the application; not timed here.
        const std::optional<BackupPreview> preview = BackupService::previewFile(path);
        if (!preview) {
            state.SkipWithError("the backup was not read");
            return;
        }
        BackupService::ImportOptions options;
        options.replaceMatches = true;
        options.replaceEvents = true;
        auto importer = std::make_shared<BackupImporter>(options);
        plan.measure([&] { importer->plan(*preview); });
        importer->writeMatches();
        prepare.measure([&] {
            try {
                importer->prepare();
                refused = false;
            } catch (const BackupImportError& error) {
                refused = refused && error.kind() == BackupImportError::Kind::tooLarge;
            }
        });
        importer.reset();
        // The last check alone: the restored calendar's text staged over the stored one.
        Preferences::store().beginStaging();
        const bool staged = Preferences::store().setString(QStringLiteral("bench_calendar_v1"), restoredText);
        fit.measure([&] { refused = refused && staged && !Preferences::store().stagedFit(); });
        Preferences::store().discardStaged();
        baseline.measure([&] { benchmark::DoNotOptimize(json::parse(backup)); });
        state.SetIterationTime((plan.ms + prepare.ms) / 1e3);
    }
    QFile after(prefs);
    if (!refused || !after.open(QIODevice::ReadOnly) || after.readAll() != before)
        state.SkipWithError("the restore was not refused, or the preference file changed");
    state.counters["events"] = count;
    state.counters["backup_mb"] = double(backup.size()) / 1e6;
    state.counters["prefs_mb"] = double(QFileInfo(prefs).size()) / 1e6;
    state.counters["plan_ms"] = plan.ms;
    state.counters["plan_added_mb"] = plan.addedMb;
    state.counters["check_ms"] = prepare.ms;
    state.counters["check_added_mb"] = prepare.addedMb;
    state.counters["fit_ms"] = fit.ms;
    state.counters["fit_added_mb"] = fit.addedMb;
    state.counters["baseline_parse_ms"] = baseline.ms;
    state.counters["baseline_added_mb"] = baseline.addedMb;
    Preferences::setStore(std::make_unique<MemoryPreferenceStore>());
}

} // namespace

BENCHMARK(BM_RestoreRefusedAtTheLastCheck)->Arg(50000)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
