// A club calendar of tens of thousands of events: importing a calendar file into
// it, opening the calendar, and rearming the reminders, each timed to its result
// painted or armed, with the longest stretch the window's thread could not answer
// and the peak memory. Beside them, a plain parse of the same file's bytes.
#include "BenchSupport.h"
#include "CalendarBench.h"
#include "PaintTiming.h"
#include "app/MainAppFlow.h"
#include "app/MainFlowScreens.h"
#include "app/MainFlowServices.h"
#include "app/VolleyKelmApp.h"
#include "features/archive/MatchArchiveScreen.h"
#include "logic/persistence/DatabaseManager.h"
#include "logic/persistence/TrashService.h"
#include "widgets/AlertDialog.h"
#include "widgets/FeedbackCard.h"
#include "widgets/FloatingNotice.h"
#include "widgets/NoticeHost.h"
#include "features/calendar/CalendarScreen.h"
#include "l10n/AppLocale.h"
#include "logic/backup/BackupService.h"
#include "logic/backup/BackupUnreadable.h"
#include "logic/calendar/CalendarBackupFile.h"
#include "logic/notifications/NotificationService.h"
#include "logic/persistence/ScheduleService.h"
#include "logic/persistence/TeamsService.h"
#include "platform/AppPaths.h"
#include "platform/NotificationFacility.h"
#include "platform/PreferenceStore.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace {

// `count` events of one team from January 2025 on, a few a day, as a club's many
// seasons of trainings, matches and meetings fill its calendar.
QList<ScheduleEvent> calendarOf(int count, const QString& teamId, const QString& idPrefix)
{
    QList<ScheduleEvent> events;
    events.reserve(count);
    const DateTime start = DateTime::fromParts(2025, 1, 1, 0, 0);
    for (int i = 0; i < count; ++i)
        events.append(calendarbench::clubEvent(i, start.addDays(i / 8), teamId, idPrefix + QString::number(i)));
    return events;
}

using calendarbench::Runs;
using CalendarWindow = calendarbench::Window;

// A home of `stored` events of the active team.
class CalendarHome : public calendarbench::Home {
public:
    explicit CalendarHome(int stored)
        : Home([stored](const QString& teamId) { return calendarOf(stored, teamId, QStringLiteral("s")); })
    {
    }
};

int storedEvents(const benchmark::State& state) { return benchSize(int(state.range(0)), 2000); }

// The baseline: the bytes of the imported file parsed as one JSON tree, nothing else.
void BM_CalendarFilePlainParse(benchmark::State& state)
{
    const QByteArray bytes = CalendarBackupFile::encode(calendarOf(storedEvents(state) / 2, QStringLiteral("x"), QStringLiteral("f")));
    for (auto _ : state) {
        const std::optional<Json> tree = json::parse(bytes);
        benchmark::DoNotOptimize(tree->size());
    }
    state.counters["fileMb"] = double(bytes.size()) / 1e6;
}

// The import's first step, on a worker before the user chooses: the same bytes read,
// checked and decoded into events, with the memory it takes.
void BM_CalendarFileRead(benchmark::State& state)
{
    const QByteArray bytes = CalendarBackupFile::encode(calendarOf(storedEvents(state) / 2, QStringLiteral("x"), QStringLiteral("f")));
    double peakMb = 0;
    for (auto _ : state) {
        resetPeakMemory();
        const double before = processMemoryMb("VmRSS:");
        const CalendarBackupFile::Read read = CalendarBackupFile::readBytes(bytes);
        benchmark::DoNotOptimize(read.events.size());
        peakMb = std::max(peakMb, processMemoryMb("VmHWM:") - before);
    }
    state.counters["addedMb"] = peakMb;
}

bool reminderRunDone() { return !NotificationService::reschedulePending() && !NotificationService::computing(); }

// A file of half as many events as the calendar will hold, with ids of its own,
// added to a calendar holding the other half: from the user's ADD to the merged
// calendar painted and its reminders armed again.
void BM_CalendarImport(benchmark::State& state)
{
    const int total = storedEvents(state);
    const QByteArray bytes = CalendarBackupFile::encode(calendarOf(total / 2, QStringLiteral("x"), QStringLiteral("f")));
    Runs runs;
    for (auto _ : state) {
        state.PauseTiming();
        CalendarHome home(total - total / 2);
        CalendarWindow view;
        processEventsUntil([&] { return view.paints.paints > 0; });
        // The file's reading is part of the import's memory; what building the home
        // freed is not.
        resetPeakMemory();
        runs.heldMb = processMemoryMb("VmRSS:");
        QPushButton* add = calendarbench::importChoice(view, bytes);
        state.ResumeTiming();
        const int before = view.paints.paints;
        if (!add || !runs.time([add] { add->click(); }, [&] {
                return view.screen->events().size() == total && view.paints.paints > before && reminderRunDone();
            }, 300))
            state.SkipWithError("the import did not finish");
    }
    runs.report(state);
}

// Runs `begin` until `done` again and again on one home of that many stored events.
// `after` clears up each run, untimed.
void runOnHome(benchmark::State& state, const std::function<void()>& begin, const std::function<bool()>& done,
               const char* failure, double leftOutMs = 0, const std::function<void()>& after = {})
{
    CalendarHome home(storedEvents(state));
    Runs runs;
    for (auto _ : state) {
        // What building the home (or the run before) freed is not the operation's.
        resetPeakMemory();
        if (!runs.time(begin, done, 120, leftOutMs))
            state.SkipWithError(failure);
        if (after)
            after();
    }
    runs.report(state);
}

// Opening the calendar on that many stored events, to its month painted.
void BM_CalendarOpen(benchmark::State& state)
{
    std::unique_ptr<CalendarWindow> view;
    runOnHome(state, [&] { view = std::make_unique<CalendarWindow>(); },
              [&] { return view->paints.paints > 0 && !view->screen->events().isEmpty(); },
              "the calendar did not show its events", 0, [&] { view.reset(); });
}

// A change to the calendar rearms every reminder: from the store's request to the
// reminders armed, the debounce's two seconds left out.
void BM_ReminderReschedule(benchmark::State& state)
{
    runOnHome(state, [] { NotificationService::rescheduleAllDebounced(); }, reminderRunDone, "the reminders were not armed",
              double(std::chrono::milliseconds(NotificationService::kDebounce).count()));
}

// A file of zero bytes as large as a disk's free room (a hole, as truncate makes
// one) chosen as a backup: the preview's refusal, beside reading its first block.
void BM_ZeroFileBackupPreview(benchmark::State& state)
{
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("zeros.json")));
    if (!file.open(QIODevice::WriteOnly) || !file.resize(2LL << 30)) {
        state.SkipWithError("no room for the file");
        return;
    }
    file.close();
    double peakMb = 0;
    qint64 read = 0;
    for (auto _ : state) {
        resetPeakMemory();
        const qint64 before = processWrites().reads;
        try {
            (void)BackupService::previewFile(file.fileName());
            state.SkipWithError("the file was taken for a backup");
        } catch (const BackupUnreadable&) {
        }
        read = processWrites().reads - before;
        peakMb = std::max(peakMb, processMemoryMb("VmHWM:"));
    }
    state.counters["readCalls"] = double(read);
    state.counters["peakMb"] = peakMb;
}

// Deleting a match from the archive while another program holds the database's
// write lock: from the confirmation to the notice that says so, with the window's
// longest silence meanwhile. Beside it, the same deletion with the lock free.
void BM_DeleteWhileAnotherProgramWrites(benchmark::State& state)
{
    const bool held = state.range(0) != 0;
    BenchStorage storage;
    TrashService::installRecorders();
    TeamsService::create(QStringLiteral("Falcons"));
    AppLocale::select(QStringLiteral("en"));
    VolleyKelmApp app(MainFlowServices::standard(), MainFlowScreens::standard());
    app.resize(1024, 700);
    app.show();
    sqlite3* other = nullptr;
    sqlite3_open_v2(DatabaseManager::filePath().toUtf8().constData(), &other, SQLITE_OPEN_READWRITE, nullptr);
    Runs runs;
    for (auto _ : state) {
        state.PauseTiming();
        Match m;
        m.ourTeamName = QStringLiteral("Falcons");
        m.opponentName = QStringLiteral("Virtus");
        m.date = DateTime::fromParts(2025, 10, 4, 18, 30);
        if (DatabaseManager::saveMatch(m) != WriteResult::saved) {
            state.SkipWithError("the match could not be stored");
            break;
        }
        auto* archive = qobject_cast<MatchArchiveScreen*>(app.flow()->currentScreen());
        archive->refreshMatches();
        processEventsUntil([&] { return archive->shownCount() > 0; });
        archive->chooseMenuEntry(0, QStringLiteral("delete"));
        AlertDialog* dialog = nullptr;
        processEventsUntil([&] { return (dialog = app.findChild<AlertDialog*>(QStringLiteral("match-delete-dialog"))); });
        app.notices()->clear();
        if (held)
            sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        state.ResumeTiming();
        if (!dialog || !runs.time([dialog] { dialog->findChildren<QPushButton*>().back()->click(); },
                                  [&] { return app.notices()->current() != nullptr; }, 30))
            state.SkipWithError("the deletion said nothing");
        if (held)
            sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    }
    sqlite3_close(other);
    TrashService::removeRecorders();
    runs.report(state);
}

} // namespace

BENCHMARK(BM_CalendarFilePlainParse)->Arg(50000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CalendarFileRead)->Arg(50000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CalendarImport)->Arg(50000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(benchSize(2, 1));
BENCHMARK(BM_CalendarOpen)->Arg(50000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(benchSize(3, 1));
BENCHMARK(BM_ZeroFileBackupPreview)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DeleteWhileAnotherProgramWrites)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(benchSize(3, 1));
BENCHMARK(BM_ReminderReschedule)->Arg(50000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(benchSize(3, 1));
