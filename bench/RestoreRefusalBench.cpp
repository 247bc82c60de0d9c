// A restore of a club's calendar into a preference file too full to take it: the
// restore must be refused at its last check before anything is written. Timed are
// the steps the backup card runs on the window's thread (planning the restore,
// staging its preferences, telling the refusal) and those on the worker (reading and
// joining the calendar; the size check, which frees what was refused), each with the
// peak memory it adds, and the size check alone; beside them, a
// plain parse of the same backup's bytes. The whole refusal is timed through the card
// too, from the click on "restore" to its message, with the window's longest silence.
#include "BenchSupport.h"
#include "PaintTiming.h"
#include "features/data_management/BackupCard.h"
#include "features/data_management/BackupRestoreDialog.h"
#include "l10n/AppLocale.h"
#include "l10n/AppLocalizations.h"
#include "widgets/FeedbackCard.h"
#include "widgets/FloatingNotice.h"
#include "widgets/NoticeHost.h"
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
#include <QPushButton>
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

// The file store the application uses, holding a calendar of `count` events with
// shorter notes and filled up to a few bytes an event below its cap, and a backup of
// the same calendar with longer notes: what no longer fits.
class FullStore {
public:
    explicit FullStore(int count)
        : prefs_(storage_.path() + QStringLiteral("/config/preferences.json"))
        , backupPath_(storage_.path() + QStringLiteral("/calendar-backup.json"))
    {
        Preferences::setStore(std::make_unique<JsonFilePreferenceStore>(prefs_));
        const qint64 bulk = JsonFilePreferenceStore::kMaxFileBytes - 4LL * count;
        if (ScheduleService::saveAll(calendarOf(count, QStringLiteral("Ginocchiere."))) != WriteResult::saved
            || !Preferences::store().setString(QStringLiteral("bulk_v1"), QString())
            || !Preferences::store().setString(QStringLiteral("bulk_v1"),
                                               QString(bulk - QFileInfo(prefs_).size(), QLatin1Char('x')))) {
            fault_ = "the preference file could not be filled";
            return;
        }
        backup_ = calendarBackup(calendarOf(count, QStringLiteral("Portare ginocchiere e \"borraccia\".")));
        QFile file(backupPath_);
        if (!file.open(QIODevice::WriteOnly) || file.write(backup_) != backup_.size()) {
            fault_ = "the backup could not be written";
            return;
        }
        file.close();
        // The teams' one-time migration marks itself done on first reading, as at start.
        (void)TeamsService::loadAll();
        before_ = prefsBytes();
    }
    ~FullStore() { Preferences::setStore(std::make_unique<MemoryPreferenceStore>()); }

    const char* fault() const { return fault_; }
    const QString& backupPath() const { return backupPath_; }
    const QByteArray& backup() const { return backup_; }
    // Whether the preference file holds what it held before the restore, byte for byte.
    bool unchanged() const { return prefsBytes() == before_; }
    void count(benchmark::State& state, int events) const
    {
        state.counters["events"] = events;
        state.counters["backup_mb"] = double(backup_.size()) / 1e6;
        state.counters["prefs_mb"] = double(QFileInfo(prefs_).size()) / 1e6;
    }

private:
    QByteArray prefsBytes() const
    {
        QFile f(prefs_);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    BenchStorage storage_;
    QString prefs_;
    QString backupPath_;
    QByteArray backup_;
    QByteArray before_;
    const char* fault_ = nullptr;
};

void BM_RestoreRefusedAtTheLastCheck(benchmark::State& state)
{
    const int count = benchSize(int(state.range(0)), 500);
    const FullStore store(count);
    if (store.fault()) {
        state.SkipWithError(store.fault());
        return;
    }
    const QString restoredText = QString::fromUtf8(store.backup());
    Step plan, worker, prepare, check, told, fit, baseline;
    bool refused = true;
    for (auto _ : state) {
        // Read on a worker in the application; not timed here.
        const std::optional<BackupPreview> preview = BackupService::previewFile(store.backupPath());
        if (!preview) {
            state.SkipWithError("the backup was not read");
            return;
        }
        BackupService::ImportOptions options;
        options.replaceMatches = true;
        options.replaceEvents = true;
        auto importer = std::make_shared<BackupImporter>(options);
        plan.measure([&] { importer->plan(*preview); });
        worker.measure([&] {
            importer->readCalendar();
            importer->writeMatches();
            importer->joinCalendar();
        });
        prepare.measure([&] {
            if (importer->calendarOutdated())
                refused = false;
            importer->prepare();
        });
        // On the worker in the application: the size check, and the refused changes freed.
        check.measure([&] {
            importer->commitMatches();
            importer->storePreferences();
        });
        told.measure([&] {
            try {
                (void)importer->complete();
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
        baseline.measure([&] { benchmark::DoNotOptimize(json::parse(store.backup())); });
        // What the window's thread does of the restore.
        state.SetIterationTime((plan.ms + prepare.ms + told.ms) / 1e3);
    }
    if (!refused || !store.unchanged())
        state.SkipWithError("the restore was not refused, or the preference file changed");
    store.count(state, count);
    state.counters["plan_ms"] = plan.ms;
    state.counters["plan_added_mb"] = plan.addedMb;
    state.counters["worker_ms"] = worker.ms;
    state.counters["worker_added_mb"] = worker.addedMb;
    state.counters["prepare_ms"] = prepare.ms;
    state.counters["prepare_added_mb"] = prepare.addedMb;
    state.counters["check_ms"] = check.ms;
    state.counters["check_added_mb"] = check.addedMb;
    state.counters["told_ms"] = told.ms;
    state.counters["fit_ms"] = fit.ms;
    state.counters["fit_added_mb"] = fit.addedMb;
    state.counters["baseline_parse_ms"] = baseline.ms;
    state.counters["baseline_added_mb"] = baseline.addedMb;
}

// The same refusal as the user meets it: the backup picked on the data hub's card and
// previewed, then from the click on "restore" to the card's message, with the
// window's longest silence and the memory the restore adds to what the window held.
void BM_RestoreRefusedThroughTheCard(benchmark::State& state)
{
    const int count = benchSize(int(state.range(0)), 500);
    const FullStore store(count);
    if (store.fault()) {
        state.SkipWithError(store.fault());
        return;
    }
    FileDialogs::setInstance(std::make_unique<BenchOpenDialogs>(store.backupPath()));
    QWidget window;
    window.resize(1024, 700);
    AppLocale::setContextLanguage(&window, QStringLiteral("en"));
    NoticeHost* notices = NoticeHost::install(&window);
    auto* card = new BackupCard({}, &window);
    window.show();
    const QString refusal = AppLocale::textsOf(&window).dataBackupTooLargeToRestore(
        int(JsonFilePreferenceStore::kMaxFileBytes / (1024 * 1024)));
    const auto told = [&] {
        const FloatingNotice* shown = notices->current();
        if (!shown)
            return QString();
        const FeedbackCard* feedback = shown->findChild<FeedbackCard*>();
        return feedback ? feedback->message() : shown->text();
    };
    std::vector<double> ms, blocked, blockedCpu;
    double addedMb = 0, peakMb = 0;
    for (auto _ : state) {
        notices->clear();
        card->importButton()->click();
        BackupRestoreDialog* dialog = nullptr;
        const auto shown = [&] {
            for (BackupRestoreDialog* open : window.findChildren<BackupRestoreDialog*>())
                if (open->isVisible())
                    dialog = open;
            return dialog != nullptr;
        };
        if (!processEventsUntil(shown, 600)) {
            state.SkipWithError("the backup could not be previewed");
            break;
        }
        // The restored calendar takes the place of the stored one, as in the step benchmark.
        dialog->findChild<QWidget*>(QStringLiteral("backup-mode-events"))
            ->findChild<QPushButton*>(QStringLiteral("mode-replace"))
            ->click();
        resetPeakMemory();
        const double before = processMemoryMb("VmRSS:");
        LoopHeartbeat heartbeat(1);
        heartbeat.start();
        QElapsedTimer timer;
        timer.start();
        dialog->restoreButton()->click();
        const bool came = processEventsUntil([&] { return !told().isEmpty(); }, 600);
        heartbeat.stop();
        ms.push_back(elapsedMs(timer));
        blocked.push_back(double(heartbeat.longestNs()) / 1e6);
        blockedCpu.push_back(double(heartbeat.longestCpuNs()) / 1e6);
        peakMb = std::max(peakMb, processMemoryMb("VmHWM:"));
        addedMb = std::max(addedMb, processMemoryMb("VmHWM:") - before);
        if (!came || told() != refusal) {
            state.SkipWithError("the card did not tell the refusal");
            break;
        }
        state.SetIterationTime(ms.back() / 1e3);
    }
    FileDialogs::setInstance(nullptr);
    if (!store.unchanged())
        state.SkipWithError("the preference file changed");
    store.count(state, count);
    state.counters["ms"] = median(ms);
    state.counters["blockedMs"] = median(blocked);
    state.counters["blockedMaxMs"] = blocked.empty() ? 0 : *std::max_element(blocked.begin(), blocked.end());
    state.counters["blockedCpuMs"] = median(blockedCpu);
    state.counters["addedMb"] = addedMb;
    state.counters["peakMb"] = peakMb;
}

} // namespace

BENCHMARK(BM_RestoreRefusedAtTheLastCheck)->Arg(50000)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(benchSize(3, 1));
BENCHMARK(BM_RestoreRefusedThroughTheCard)->Arg(50000)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(benchSize(3, 1));
