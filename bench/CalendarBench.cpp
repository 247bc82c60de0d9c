/*
 * Builds the stored calendar, the window and the measurements that the calendar benchmarks run on.
 * A Home comes before a Window, because it redirects the application's directories, fills the
 * preference store and replaces the notification facility. These are process-wide and its
 * destructor resets them, so two homes must not overlap. Runs then times an operation by turning
 * the event loop until its condition holds, adding one sample per call, and report() turns the
 * samples into counters.
 */
#include "CalendarBench.h"

#include "l10n/AppLocale.h"
#include "logic/notifications/NotificationService.h"
#include "logic/persistence/ScheduleService.h"
#include "logic/persistence/TeamsService.h"
#include "platform/AppPaths.h"
#include "platform/PreferenceStore.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <memory>
#include <utility>

namespace calendarbench {

ScheduleEvent clubEvent(int i, const DateTime& day, const QString& teamId, const QString& id)
{
    ScheduleEvent e;
    e.id = id;
    e.type = i % 5 == 0 ? EventType::match : EventType::training;
    e.date = day;
    e.teamId = teamId;
    // Starts run from 08:30 to 19:30 and ends from 10:00 to 21:00, so an event lasts 90 minutes
    // within one day: i = 13 gives 09:30 to 11:00.
    e.startTime = QStringLiteral("%1:30").arg(8 + i % 12, 2, 10, QLatin1Char('0'));
    e.endTime = QStringLiteral("%1:00").arg(10 + i % 12, 2, 10, QLatin1Char('0'));
    e.gymName = QStringLiteral("Palestra Comunale");
    if (e.type == EventType::match)
        e.opponent = QStringLiteral("Pallavolo %1").arg(i % 40);
    return e;
}

std::optional<QString> ArmedCount::schedule(int number, const QString&, const QString&, qint64)
{
    numbers_.append(number);
    return std::nullopt;
}

Home::Home(const Maker& make, QString keepAs)
    : keepAs_(std::move(keepAs))
{
    AppPaths::setDataDirOverride(dir_.path() + QStringLiteral("/data"));
    AppPaths::setConfigDirOverride(dir_.path() + QStringLiteral("/config"));
    // Written as the application writes it: behind the window.
    Preferences::setStore(std::make_unique<JsonFilePreferenceStore>(
        Preferences::defaultFilePath(), JsonFilePreferenceStore::Writing::inBackground));
    teamId_ = TeamsService::create(QStringLiteral("Lions"))->id;
    (void)ScheduleService::saveAll(make(teamId_));
    NotificationService::setFacility(std::make_unique<ArmedCount>());
}

Home::~Home()
{
    const QString keep = qEnvironmentVariable("VK_BENCH_KEEP_HOMES");
    // The store writes in the background, so it is flushed before its file is copied. QFile::copy
    // does not overwrite: a file already kept under this name stays.
    if (!keep.isEmpty() && !keepAs_.isEmpty() && Preferences::store().flush()) {
        const QString folder = keep + u'/' + keepAs_;
        if (QDir().mkpath(folder))
            (void)QFile::copy(Preferences::defaultFilePath(), folder + QStringLiteral("/preferences.json"));
    }
    NotificationService::resetForTests();
    Preferences::setStore(nullptr);
    AppPaths::setDataDirOverride({});
    AppPaths::setConfigDirOverride({});
}

Window::Window()
{
    window.resize(1024, 700);
    AppLocale::setContextLanguage(&window, QStringLiteral("en"));
    auto* column = new QVBoxLayout(&window);
    column->setContentsMargins(0, 0, 0, 0);
    screen = new CalendarScreen({}, &window);
    column->addWidget(screen);
    screen->installEventFilter(&paints);
    window.show();
}

bool Runs::time(const std::function<void()>& begin, const std::function<bool()>& done, double seconds, double leftOutMs)
{
    // Taking heldMb out here makes it count for this run only; the next one falls back on the
    // memory resident at its own start.
    const double before = std::exchange(heldMb, std::nullopt).value_or(processMemoryMb("VmRSS:"));
    LoopHeartbeat heartbeat;
    heartbeat.start();
    QElapsedTimer timer;
    timer.start();
    begin();
    const bool came = processEventsUntil(done, seconds);
    heartbeat.stop();
    // A run that timed out is recorded too. With 2000 left out, 2350 ms on the clock become 350.
    ms.push_back(double(timer.nsecsElapsed()) / 1e6 - leftOutMs);
    blocked.push_back(double(heartbeat.longestNs()) / 1e6);
    blockedCpu.push_back(double(heartbeat.longestCpuNs()) / 1e6);
    const double peak = processMemoryMb("VmHWM:");
    peakMb = std::max(peakMb, peak);
    // VmHWM keeps its highest value until reset, so a caller wanting this run's own peak resets it
    // beforehand.
    addedMb = std::max(addedMb, peak - before);
    return came;
}

void Runs::report(benchmark::State& state) const
{
    state.counters["ms"] = median(ms);
    state.counters["blockedMs"] = median(blocked);
    state.counters["blockedCpuMs"] = median(blockedCpu);
    state.counters["peakMb"] = peakMb;
    state.counters["addedMb"] = addedMb;
    state.counters["load1"] = loadAverage();
}

QPushButton* importChoice(Window& view, const QByteArray& bytes)
{
    view.screen->importBytes(bytes);
    QPushButton* add = nullptr;
    // The condition stores the button it finds, so after a timeout add is still null.
    processEventsUntil([&] { return (add = view.window.findChild<QPushButton*>(QStringLiteral("calendar-import-merge"))); }, 120);
    return add;
}

double loadAverage()
{
    QFile file(QStringLiteral("/proc/loadavg"));
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    return file.readLine().split(' ').value(0).toDouble();
}

} // namespace calendarbench
