// What a change of the settings file costs the window's thread when the file holds a
// club's whole calendar: the change is taken on the window's thread and written
// behind it, so the call itself is what the user waits for. Each benchmark runs on a
// home of 100,000 calendar events (about 27 MB of settings) beside a baseline home
// with the same keys and no calendar: the same change, the same bytes changed.
#include "BenchSupport.h"
#include "CalendarBench.h"

#include "logic/persistence/ScheduleService.h"
#include "platform/PreferenceStore.h"

#include <QFileInfo>
#include <benchmark/benchmark.h>
#include <chrono>
#include <vector>

namespace {

// Settings a home holds beside its calendar: trash copies, hints, sounds.
constexpr int kOtherKeys = 300;

int calendarEvents(const benchmark::State& state) { return state.range(0) == 0 ? 0 : benchSize(int(state.range(0)), 2000); }

QList<ScheduleEvent> denseCalendar(int count, const QString& teamId)
{
    QList<ScheduleEvent> events;
    events.reserve(count);
    const DateTime first = DateTime::fromDate(QDate::currentDate().addDays(-count / 370));
    for (int i = 0; i < count; ++i) {
        ScheduleEvent event = calendarbench::clubEvent(i, DateTime::fromDate(first.date().addDays(i / 185)), teamId,
            QStringLiteral("c") + QString::number(i));
        event.gymAddress = QStringLiteral("Via dello Sport %1, 40100 Bologna (BO)").arg(i % 90);
        events.append(std::move(event));
    }
    return events;
}

QString otherKey(int i) { return QStringLiteral("trash_item_v1_bench_%1").arg(i); }

std::vector<PreferenceStore::Change> otherSettings()
{
    std::vector<PreferenceStore::Change> changes;
    for (int i = 0; i < kOtherKeys; ++i)
        changes.push_back({ otherKey(i), Json(std::string(200, char('a' + i % 26))) });
    return changes;
}

// Times `change` on this (the window's) thread: its wall time as the iteration's and
// its CPU time as a counter; the write behind it is waited for untimed.
class WindowTimes {
public:
    template <class Change> void time(benchmark::State& state, Change&& change)
    {
        const qint64 cpuBefore = threadCpuNs();
        const auto start = std::chrono::steady_clock::now();
        const bool ok = change();
        const auto end = std::chrono::steady_clock::now();
        cpu_.push_back(double(threadCpuNs() - cpuBefore) / 1e3);
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
        if (!ok)
            state.SkipWithError("the change was refused");
    }
    void report(benchmark::State& state)
    {
        if (cpu_.empty())
            return;
        state.counters["windowCpuUs"] = median(cpu_);
        state.counters["fileMb"] = double(QFileInfo(Preferences::defaultFilePath()).size()) / 1e6;
    }

private:
    std::vector<double> cpu_;
};

// A home of the benchmark's calendar and the other settings, written to its file.
struct SettingsHome {
    explicit SettingsHome(const benchmark::State& state)
        : events(calendarEvents(state))
        , home([this](const QString& teamId) { return denseCalendar(events, teamId); })
        , stored(Preferences::store().setAll(otherSettings()) && Preferences::store().flush())
    {
    }
    const int events;
    const calendarbench::Home home;
    const bool stored;
};

// One small setting changed on a home with (or, as the baseline, without) the calendar.
void BM_SettingsSmallChange(benchmark::State& state)
{
    const SettingsHome home(state);
    PreferenceStore& prefs = Preferences::store();
    if (!home.stored) {
        state.SkipWithError("the home was not stored");
        return;
    }
    WindowTimes times;
    bool on = false;
    for (auto _ : state) {
        on = !on;
        times.time(state, [&] { return prefs.setBool(QStringLiteral("sound_enabled_v1"), on); });
        state.PauseTiming();
        const bool written = prefs.flush();
        state.ResumeTiming();
        if (!written) {
            state.SkipWithError("the change was not written");
            break;
        }
    }
    times.report(state);
    state.counters["events"] = home.events;
}

// Every setting removed at once (the clear), on a home with or without the calendar;
// the home is put back untimed between runs.
void BM_SettingsClear(benchmark::State& state)
{
    const SettingsHome home(state);
    PreferenceStore& prefs = Preferences::store();
    if (!home.stored) {
        state.SkipWithError("the home was not stored");
        return;
    }
    std::vector<PreferenceStore::Change> whole;
    for (const QString& key : prefs.keys())
        whole.push_back({ key, prefs.raw(key) });
    WindowTimes times;
    for (auto _ : state) {
        times.time(state, [&] { return prefs.clear(); });
        state.PauseTiming();
        const bool back = prefs.flush() && prefs.keys().isEmpty() && prefs.setAll(whole) && prefs.flush();
        state.ResumeTiming();
        if (!back) {
            state.SkipWithError("the home was not put back");
            break;
        }
    }
    times.report(state);
    state.counters["events"] = home.events;
    state.counters["keys"] = double(whole.size());
}

void homes(benchmark::internal::Benchmark* b)
{
    b->Arg(0)->Arg(100000)->ArgName("events")->UseManualTime()->Unit(benchmark::kMicrosecond);
}

} // namespace

BENCHMARK(BM_SettingsSmallChange)->Apply(homes)->Iterations(benchSize(40, 2));
BENCHMARK(BM_SettingsClear)->Apply(homes)->Iterations(benchSize(10, 2));
