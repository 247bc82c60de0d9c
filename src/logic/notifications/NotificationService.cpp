#include "logic/notifications/NotificationService.h"

#include "core/Clock.h"
#include "core/ClockTimer.h"
#include "l10n/AppLocale.h"
#include "logic/notifications/DueReminders.h"
#include "logic/notifications/NotificationSettingsService.h"
#include "logic/persistence/DatabaseManager.h"
#include "logic/persistence/GuestTeamsService.h"
#include "logic/persistence/ScheduleService.h"
#include "logic/persistence/TeamsService.h"
#include "logic/persistence/TourPause.h"
#include "platform/ConsoleLog.h"
#include "platform/FreedesktopNotifier.h"
#include "platform/NotificationFacility.h"
#include "platform/TimedNotifications.h"

#include <QCoreApplication>
#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>
#include <algorithm>
#include <exception>

namespace {

struct State {
    std::unique_ptr<NotificationFacility> facility;
    std::shared_ptr<FreedesktopNotifier> desktop;  // the default facility's notifier
    std::function<void()> onActivated;
    bool initialised = false;
    std::optional<QString> lastInitError;
    QPointer<ClockTimer> debounce;
    bool pending = false;
    bool running = false;
    bool rerun = false;
    // A run whose reminders are computed on a worker; `generation` grows with every
    // run, so that a worker's answer older than another run is dropped.
    bool computing = false;
    bool computeAgain = false;
    quint64 generation = 0;
    bool shutdownRegistered = false;
};

State& state()
{
    static State s;
    return s;
}

// Timers and D-Bus objects must go while the application object still runs the
// event loop's machinery, not with the other statics after it.
void shutdown()
{
    State& s = state();
    delete s.debounce.data();
    s.facility.reset();
    s.desktop.reset();
    s.pending = false;
    s.initialised = false;
    s.shutdownRegistered = false;
}

void registerShutdown()
{
    State& s = state();
    if (!s.shutdownRegistered && QCoreApplication::instance()) {
        qAddPostRoutine(&shutdown);
        s.shutdownRegistered = true;
    }
}

NotificationFacility& facility()
{
    State& s = state();
    registerShutdown();
    if (!s.facility) {
        s.desktop = std::make_shared<FreedesktopNotifier>();
        QObject::connect(s.desktop.get(), &FreedesktopNotifier::activated, [] {
            if (state().onActivated)
                state().onActivated();
        });
        s.facility = std::make_unique<TimedNotifications>(s.desktop);
    }
    if (s.desktop)
        s.desktop->setOpenLabel(AppLocale::texts().notifLinuxOpen());
    return *s.facility;
}

void log(const QString& prefix, const QString& error)
{
    ConsoleLog::write(prefix + error);
}

// What the reminders are computed from: the user's own teams' players and events,
// and the followed copies' events for event reminders. Administered copies are
// someone else's team and remind of nothing.
struct Inputs {
    QList<TeamPlayer> players;
    QList<ScheduleEvent> ownEvents;
    QList<ScheduleEvent> eventFamilyEvents;
    QSet<QString> eventIdsWithData;
    QSet<QString> guests;
    QSet<QString> followed;
};

// The events of the own teams, and of the followed copies for event reminders. The
// store may be read from any thread.
void readEvents(Inputs& in, const NotificationSettings& on)
{
    if (!on.events && !on.attendance && !on.scores)
        return;
    const auto own = [&in](const ScheduleEvent& e) { return !e.teamId || !in.guests.contains(*e.teamId); };
    // The events are read once and kept in place: a club's tens of thousands are not
    // copied into each family's list.
    QList<ScheduleEvent> events = ScheduleService::load();
    events.removeIf([&](const ScheduleEvent& e) { return !own(e) && !in.followed.contains(*e.teamId); });
    in.eventFamilyEvents = events;
    if (std::all_of(events.cbegin(), events.cend(), own)) {
        in.ownEvents = std::move(events);
        return;
    }
    for (const ScheduleEvent& e : std::as_const(events)) {
        if (own(e))
            in.ownEvents.append(e);
    }
}

// What the window's thread reads (teams, guest registry, match summaries); the
// events, by far the largest part, are read by whoever computes the reminders.
Inputs gatherInputs(const NotificationSettings& on, bool withEvents = true)
{
    Inputs in;
    const QSet<QString> guests = GuestTeamsService::ids();
    if (on.birthdays || on.medCerts) {
        for (const TeamProfile& team : TeamsService::loadAll()) {
            if (!guests.contains(team.id))
                in.players += team.players;
        }
    }
    if (on.scores) {
        // Summaries carry the planned state without decoding every action; a read that
        // stops part-way gives the ids found so far.
        for (const MatchSummary& m : DatabaseManager::getAllMatchSummaries()) {
            if (m.eventId && !m.isPlanned())
                in.eventIdsWithData.insert(*m.eventId);
        }
    }
    in.guests = guests;
    in.followed = GuestTeamsService::readOnlyIds();
    if (withEvents)
        readEvents(in, on);
    return in;
}

void scheduleOne(NotificationFacility& f, int number, const Reminder& r)
{
    if (number > NotificationService::kMaxScheduled)
        return;
    if (auto error = f.schedule(number, r.title, r.body, r.when.toMicrosSinceEpoch()))
        log(QStringLiteral("NotificationService schedule error (") + r.title + QStringLiteral("): "), *error);
}

void cancelEverything(NotificationFacility& f)
{
    const std::optional<QList<int>> numbers = f.pending();
    bool ok = numbers.has_value();
    if (ok) {
        for (const int n : *numbers)
            ok = f.cancel(n) && ok;
    }
    if (!ok)
        f.cancelAll();
}

QList<Reminder> dueOf(const Inputs& in, const NotificationSettings& on)
{
    return DueReminders::collect(in.ownEvents, in.eventFamilyEvents, Clock::now(), in.players, in.eventIdsWithData, on);
}

void arm(NotificationFacility& f, const QList<Reminder>& due)
{
    cancelEverything(f);
    for (qsizetype i = 0; i < due.size() && i < NotificationService::kMaxScheduled; ++i)
        scheduleOne(f, int(i + 1), due[i]);
}

bool anyOn(const NotificationSettings& on)
{
    return on.events || on.birthdays || on.medCerts || on.attendance || on.scores;
}

void runOnce()
{
    if (!NotificationService::init())
        return;
    ++state().generation;
    NotificationFacility& f = facility();
    try {
        const NotificationSettings on = NotificationSettingsService::load();
        if (!anyOn(on)) {
            cancelEverything(f);
            return;
        }
        arm(f, dueOf(gatherInputs(on), on));
    } catch (const std::exception& e) {
        log(QStringLiteral("NotificationService reschedule error: "), QString::fromUtf8(e.what()));
    }
}

// The debounced run: a calendar of tens of thousands of events takes seconds to read
// and to sift, so that part runs on a worker and the window keeps answering. What was
// armed stays armed until the new reminders are ready.
void runInBackground()
{
    State& s = state();
    if (s.computing) {
        s.computeAgain = true;
        return;
    }
    if (!NotificationService::init())
        return;
    std::optional<NotificationSettings> on;
    std::optional<Inputs> in;
    try {
        on = NotificationSettingsService::load();
        if (!anyOn(*on)) {
            ++s.generation;
            cancelEverything(facility());
            return;
        }
        in = gatherInputs(*on, false);
    } catch (const std::exception& e) {
        log(QStringLiteral("NotificationService reschedule error: "), QString::fromUtf8(e.what()));
        return;
    }
    const quint64 generation = ++s.generation;
    s.computing = true;
    s.computeAgain = false;
    (void)QtConcurrent::run([in = std::move(*in), on = *on]() mutable -> std::optional<QList<Reminder>> {
        try {
            readEvents(in, on);
            return dueOf(in, on);
        } catch (const std::exception& e) {
            log(QStringLiteral("NotificationService reschedule error: "), QString::fromUtf8(e.what()));
            return std::nullopt;
        }
    }).then(QCoreApplication::instance(), [generation](std::optional<QList<Reminder>> due) {
        State& s = state();
        s.computing = false;
        // A run on the window's thread came meanwhile and armed newer reminders.
        if (due && generation == s.generation && s.initialised && s.facility)
            arm(*s.facility, *due);
        if (s.computeAgain) {
            s.computeAgain = false;
            runInBackground();
        }
    });
}

} // namespace

bool NotificationService::init()
{
    return initialise(QStringLiteral("NotificationService init error: "));
}

bool NotificationService::initialise(const QString& errorPrefix)
{
    State& s = state();
    if (s.initialised)
        return true;
    const std::optional<QString> error = facility().initialise();
    if (!error) {
        s.initialised = true;
        s.lastInitError.reset();
        return true;
    }
    // A desktop without a notification service stays so for the whole session: one line
    // is enough, not one per reschedule.
    if (s.lastInitError != error)
        log(errorPrefix, *error);
    s.lastInitError = error;
    return false;
}

bool NotificationService::initialised()
{
    return state().initialised;
}

void NotificationService::rescheduleAll()
{
    // During a guided tour the stores serve demo data: the real reminders would be
    // replaced by demo ones.
    if (TourPause::holdBack(QStringLiteral("reminder-reschedule"), [] { rescheduleAll(); }))
        return;
    State& s = state();
    if (s.running) {
        s.rerun = true;
        return;
    }
    // An older run's data must never stay armed after a newer request: runs never
    // overlap, and a request that came during one gets one more run after it.
    s.running = true;
    do {
        s.rerun = false;
        runOnce();
    } while (s.rerun);
    s.running = false;
}

void NotificationService::rescheduleAllDebounced()
{
    State& s = state();
    registerShutdown();
    if (!s.debounce) {
        s.debounce = new ClockTimer(QCoreApplication::instance());
        QObject::connect(s.debounce.data(), &ClockTimer::timeout, [] {
            state().pending = false;
            if (TourPause::holdBack(QStringLiteral("reminder-reschedule"), [] { rescheduleAll(); }))
                return;
            runInBackground();
        });
    }
    s.pending = true;
    s.debounce->start(kDebounce);
}

bool NotificationService::reschedulePending()
{
    return state().pending;
}

void NotificationService::flushPendingReschedule()
{
    State& s = state();
    if (!s.pending)
        return;
    if (s.debounce)
        s.debounce->stop();
    s.pending = false;
    rescheduleAll();
}

bool NotificationService::requestPermissions()
{
    // The desktop asks nobody for permission; what can fail is reaching its service, and
    // at start-up that failure is reported as the permission request's.
    return initialise(QStringLiteral("NotificationService permissions error: "));
}

void NotificationService::showTest()
{
    if (!init())
        return;
    const AppLocalizations& t = AppLocale::texts();
    if (auto error = facility().show(kTestNumber, t.notifTestTitle(), t.notifTestBody()))
        log(QStringLiteral("NotificationService test error: "), *error);
}

int NotificationService::pendingCount()
{
    if (!state().initialised)
        return 0;
    const std::optional<QList<int>> numbers = facility().pending();
    return numbers ? int(numbers->size()) : 0;
}

void NotificationService::setOnActivated(std::function<void()> handler)
{
    state().onActivated = std::move(handler);
}

void NotificationService::setFacility(std::unique_ptr<NotificationFacility> replacement)
{
    State& s = state();
    registerShutdown();
    s.facility = std::move(replacement);
    s.desktop.reset();
    s.initialised = false;
    s.lastInitError.reset();
    ++s.generation;  // reminders computed for the facility before are not armed on this one
}

void NotificationService::resetForTests()
{
    State& s = state();
    if (s.debounce)
        s.debounce->stop();
    s.facility.reset();
    s.desktop.reset();
    s.initialised = false;
    s.lastInitError.reset();
    s.pending = false;
    s.running = false;
    s.rerun = false;
    ++s.generation;
    s.computeAgain = false;
}

bool NotificationService::computing()
{
    return state().computing;
}
