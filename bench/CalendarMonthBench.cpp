// A club calendar of 50,000 and 100,000 events, laid out two ways: dense, 185 events
// a day around today (5,600 in the month the calendar opens on), and spread, eight a
// day over the years. Each step a user waits for is timed to its result painted or
// armed, with the longest stretch the window could not answer, the processor time of
// the window's longest turn and the peak memory, beside a plain parse of the same
// calendar's file. Read each figure beside the load average it reports.
#include "BenchSupport.h"
#include "CalendarBench.h"
#include "app/InitServices.h"
#include "features/calendar/EventCard.h"
#include "features/settings/NotificationSettingsScreen.h"
#include "features/settings/SettingsSwitch.h"
#include "l10n/AppLocale.h"
#include "logic/calendar/CalendarBackupFile.h"
#include "logic/calendar/CalendarDays.h"
#include "logic/notifications/NotificationService.h"
#include "logic/persistence/ScheduleService.h"

#include <QCoreApplication>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>
#include <benchmark/benchmark.h>
#include <functional>
#include <memory>

namespace {

using calendarbench::Home;
using calendarbench::Runs;
using calendarbench::Window;

constexpr int kDensePerDay = 185;
constexpr int kSpreadPerDay = 8;

int monthEvents(const benchmark::State& state) { return benchSize(int(state.range(0)), 4000); }
bool dense(const benchmark::State& state) { return state.range(1) != 0; }

// `count` events of a team, `perDay` a day on days around today, every `step`-th of
// them from `offset` on: a calendar and the file that completes it share one layout.
QList<ScheduleEvent> layoutOf(int count, int perDay, const QString& teamId, int step = 1, int offset = 0)
{
    QList<ScheduleEvent> events;
    events.reserve(count / step + 1);
    const int days = (count + perDay - 1) / perDay;
    const QDate first = CalendarDays::today().addDays(-days / 2);
    for (int i = offset; i < count; i += step)
        events.append(calendarbench::clubEvent(i, DateTime::fromDate(first.addDays(i / perDay)), teamId, QStringLiteral("c") + QString::number(i)));
    return events;
}

int perDay(const benchmark::State& state) { return dense(state) ? kDensePerDay : kSpreadPerDay; }

Home::Maker whole(const benchmark::State& state)
{
    const int count = monthEvents(state);
    const int daily = perDay(state);
    return [count, daily](const QString& teamId) { return layoutOf(count, daily, teamId); };
}

// The month painted with its events read and its first cards built.
bool monthShown(const Window& view, int before)
{
    return !view.screen->events().isEmpty() && !view.screen->calendarCards().isEmpty() && view.paints.paints > before;
}

bool remindersArmed() { return !NotificationService::reschedulePending() && !NotificationService::computing(); }

void counters(benchmark::State& state)
{
    int shown = 0;
    const QDate today = CalendarDays::today();
    for (const ScheduleEvent& e : layoutOf(monthEvents(state), perDay(state), QString()))
        shown += e.date.date().year() == today.year() && e.date.date().month() == today.month() ? 1 : 0;
    state.counters["monthEvents"] = shown;
}

// The baseline: the calendar's file parsed as one JSON tree, nothing else.
void BM_MonthCalendarPlainParse(benchmark::State& state)
{
    const QByteArray bytes = CalendarBackupFile::encode(layoutOf(monthEvents(state), perDay(state), QStringLiteral("x")));
    Runs runs;
    for (auto _ : state) {
        std::optional<Json> tree;
        runs.time([&] { tree = json::parse(bytes); }, [] { return true; }, 60);
        benchmark::DoNotOptimize(tree->size());
    }
    runs.report(state);
    state.counters["fileMb"] = double(bytes.size()) / 1e6;
}

// Half the calendar stored, the other half in a file added to it: from the user's
// ADD to the merged month painted and its reminders armed again.
void BM_MonthCalendarImport(benchmark::State& state)
{
    const int count = monthEvents(state);
    const int daily = perDay(state);
    Runs runs;
    for (auto _ : state) {
        state.PauseTiming();
        Home home([&](const QString& teamId) { return layoutOf(count, daily, teamId, 2, 0); });
        const QByteArray bytes = CalendarBackupFile::encode(layoutOf(count, daily, home.teamId(), 2, 1));
        Window view;
        processEventsUntil([&] { return monthShown(view, 0) && remindersArmed(); }, 120);
        resetPeakMemory();
        runs.heldMb = processMemoryMb("VmRSS:");
        QPushButton* add = calendarbench::importChoice(view, bytes);
        state.ResumeTiming();
        const int before = view.paints.paints;
        if (!add || !runs.time([add] { add->click(); }, [&] {
                return view.screen->events().size() == count && monthShown(view, before) && remindersArmed();
            }, 300)) {
            state.SkipWithError("the import did not finish");
            break;
        }
    }
    runs.report(state);
    counters(state);
}

// Runs `step` again and again on one home of the calendar, each run timing itself;
// `ready` is run once on the home first.
void onHome(benchmark::State& state, const std::function<bool(Runs&)>& step, const char* failure,
    const std::function<void()>& ready = {})
{
    Home home(whole(state), QStringLiteral("month-%1-%2").arg(monthEvents(state)).arg(dense(state) ? "dense" : "spread"));
    if (ready)
        ready();
    Runs runs;
    for (auto _ : state) {
        resetPeakMemory();
        if (!step(runs)) {
            state.SkipWithError(failure);
            break;
        }
    }
    runs.report(state);
    counters(state);
}

// Opening the calendar, to its month painted with its first cards.
void BM_MonthCalendarOpen(benchmark::State& state)
{
    onHome(state, [&state](Runs& runs) {
        std::unique_ptr<Window> view;
        const bool shown = runs.time([&] { view = std::make_unique<Window>(); }, [&] { return monthShown(*view, 0); }, 120);
        state.PauseTiming();
        view.reset();
        processEventsUntil([] { return false; }, 0.5);
        state.ResumeTiming();
        return shown;
    }, "the calendar did not show its month");
}

// Closing the calendar on its month: from the window's close to the screen and all
// its cards gone.
void BM_MonthCalendarClose(benchmark::State& state)
{
    onHome(state, [&state](Runs& runs) {
        state.PauseTiming();
        auto view = std::make_unique<Window>();
        processEventsUntil([&] { return monthShown(*view, 0); }, 120);
        processEventsUntil([] { return false; }, 0.5);
        resetPeakMemory();
        QPointer<CalendarScreen> screen = view->screen;
        state.ResumeTiming();
        return runs.time([&] {
            view->window.hide();
            screen->deleteLater();
        }, [&] {
            // What the application's event loop does between its turns; a loop run
            // turn by turn from here would never delete the screen.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            return screen.isNull();
        }, 60);
    }, "the calendar did not close");
}

// A reminder switch turned off and on in the notification settings: from the tap to
// the count of armed reminders shown again.
void BM_MonthReminderSwitch(benchmark::State& state)
{
    std::unique_ptr<QWidget> window;
    NotificationSettingsScreen* page = nullptr;
    onHome(state, [&](Runs& runs) {
        const QString before = page->statusText();
        SettingsSwitch* events = page->switchOf(ReminderSwitches::events);
        return runs.time([events] { events->click(); }, [&] { return page->statusText() != before && remindersArmed(); }, 120);
    }, "the count of reminders was not shown again", [&] {
        (void)InitServices::standard();  // installs the hooks the settings reach the reminders through
        AppLocale::select(QStringLiteral("en"));
        window = std::make_unique<QWidget>();
        window->resize(1024, 700);
        auto* column = new QVBoxLayout(window.get());
        page = new NotificationSettingsScreen(window.get());
        column->addWidget(page);
        window->show();
        processEventsUntil([&] { return !page->statusText().isEmpty() && remindersArmed(); }, 120);
    });
}

// The start-up's reschedule: every reminder read and armed from the stored calendar,
// a window shown meanwhile.
void BM_MonthStartupReschedule(benchmark::State& state)
{
    QWidget window;
    window.resize(1024, 700);
    window.show();
    onHome(state, [](Runs& runs) {
        bool armed = false;
        return runs.time([&armed] { NotificationService::rescheduleAll([&armed] { armed = true; }); }, [&armed] { return armed; }, 120);
    }, "the reminders were not armed");
}

void sizes(benchmark::internal::Benchmark* b)
{
    for (const int count : {50000, 100000}) {
        for (const int isDense : {1, 0})
            b->Args({count, isDense});
    }
    b->ArgNames({"events", "dense"})->Unit(benchmark::kMillisecond);
}

} // namespace

BENCHMARK(BM_MonthCalendarPlainParse)->Apply(sizes)->Iterations(benchSize(3, 1));
BENCHMARK(BM_MonthCalendarImport)->Apply(sizes)->Iterations(benchSize(2, 1));
BENCHMARK(BM_MonthCalendarOpen)->Apply(sizes)->Iterations(benchSize(3, 1));
BENCHMARK(BM_MonthCalendarClose)->Apply(sizes)->Iterations(benchSize(3, 1));
BENCHMARK(BM_MonthReminderSwitch)->Apply(sizes)->Iterations(benchSize(4, 1));
BENCHMARK(BM_MonthStartupReschedule)->Apply(sizes)->Iterations(benchSize(3, 1));
