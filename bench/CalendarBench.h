#pragma once

// Pieces the calendar benchmarks share: a home whose preferences live in their file
// with one team's calendar, the calendar in a window of a laptop's size, reminders
// armed without a desktop, and the figures of a benchmark's runs.
#include "BenchSupport.h"
#include "features/calendar/CalendarScreen.h"
#include "models/ScheduleEvent.h"
#include "platform/NotificationFacility.h"

#include <QList>
#include <QTemporaryDir>
#include <QWidget>
#include <benchmark/benchmark.h>
#include <functional>
#include <optional>
#include <vector>

class QPushButton;

namespace calendarbench {

// The `i`-th event of a club's calendar on `day`: every fifth a match against one of
// forty opponents, the others trainings, at one of twelve hours, in the town's gym.
ScheduleEvent clubEvent(int i, const DateTime& day, const QString& teamId, const QString& id);

// Reminders armed as the desktop arms them, minus the desktop.
class ArmedCount : public NotificationFacility {
public:
    std::optional<QString> initialise() override { return std::nullopt; }
    std::optional<QString> schedule(int number, const QString&, const QString&, qint64) override;
    std::optional<QString> show(int, const QString&, const QString&) override { return std::nullopt; }
    std::optional<QList<int>> pending() const override { return numbers_; }
    bool cancel(int number) override { return numbers_.removeOne(number); }
    void cancelAll() override { numbers_.clear(); }

private:
    QList<int> numbers_;
};

// A home whose preferences live in their file, as the application keeps them, with
// one active team holding the events `make` gives for its id; reminders are armed
// on an ArmedCount. With VK_BENCH_KEEP_HOMES naming a folder, a home given a name
// leaves its preference file there (`<folder>/<name>/preferences.json`), for the
// application itself to be started on it.
class Home {
public:
    using Maker = std::function<QList<ScheduleEvent>(const QString& teamId)>;
    explicit Home(const Maker& make, QString keepAs = {});
    ~Home();
    Home(const Home&) = delete;
    Home& operator=(const Home&) = delete;
    const QString& teamId() const { return teamId_; }

private:
    QTemporaryDir dir_;
    QString teamId_;
    QString keepAs_;
};

// The calendar in a window of a laptop's size, painted.
struct Window {
    QWidget window;
    CalendarScreen* screen = nullptr;
    PaintCounter paints;

    Window();
};

// The figures of one benchmark's runs: the median time and silence, the peak memory.
// The silence is told twice: as the window's user meets it, and as the processor time
// the window's thread spent in its longest turn, which a machine busy with other work
// does not stretch. `addedMb`: how far the peak rose above what the process held when
// the run began (the stored calendar and the file's bytes held by the benchmark
// itself, which an application holds too, are not in it; `peakMb` has them).
struct Runs {
    std::vector<double> ms, blocked, blockedCpu;
    double peakMb = 0;
    double addedMb = 0;
    // What the process held when the operation began, when that was before begin().
    std::optional<double> heldMb;

    // Runs `begin`, then the event loop until `done`, timing it and the window's
    // longest silence meanwhile; false when `done` did not come within `seconds`.
    bool time(const std::function<void()>& begin, const std::function<bool()>& done, double seconds, double leftOutMs = 0);
    void report(benchmark::State& state) const;
};

// Hands `bytes` to the calendar as a chosen calendar file and waits for the choice
// of how to import it: the ADD button, or none when it did not come.
QPushButton* importChoice(Window& view, const QByteArray& bytes);

// The machine's load average over the last minute, to read each figure beside.
double loadAverage();

} // namespace calendarbench
