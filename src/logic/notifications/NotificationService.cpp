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
#include "platform/BackgroundWork.h"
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
    // A run whose reminders are computed on a worker; `generation` grows with every
    // run and every request during one, so that an answer older than a request is dropped.
    bool computing = false;
    bool computeAgain = false;
    quint64 generation = 0;
    // Told on the window's thread once a run that started after their request is armed.
    std::vector<std::function<void()>> waiting;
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
    s.waiting.clear();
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

// The events of the own teams, and of the followed copies for event reminders. Runs on
// a worker: the store may be read from any thread.
void readEvents(Inputs& in, const NotificationSettings& on)
{
    if (!on.events && !on.attendance && !on.scores)
        return;
    const auto own = [&in](const ScheduleEvent& e) { return !e.teamId || !in.guests.contains(*e.teamId); };
    // The events are read once and kept in place: a club's tens of thousands are not
    // copied into each family's list.
    // As stored, without the ids load() would give on the window's thread: a reminder's
    // id is only informational.
    QList<ScheduleEvent> events = ScheduleService::loadStored();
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
Inputs gatherInputs(const NotificationSettings& on)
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

// Every run reads and sifts the events on a worker: a calendar of tens of thousands
// of events takes seconds to decode, and the window must keep answering meanwhile.
// What was armed stays armed until the new reminders are ready. One run at a time: a
// request made while one computes makes its answer stale, and one more run follows.
void runInBackground()
{
    State& s = state();
    if (s.computing) {
        s.computeAgain = true;
        ++s.generation;  // the answer under way no longer stands for what is stored
        return;
    }
    const auto finish = [] {
        // Whoever asked before this point has the newest reminders armed (or none could be).
        std::vector<std::function<void()>> waiting;
        waiting.swap(state().waiting);
        for (auto& done : waiting) {
            if (done)
                done();
        }
    };
    if (!NotificationService::init()) {
        finish();
        return;
    }
    std::optional<NotificationSettings> on;
    std::optional<Inputs> in;
    try {
        on = NotificationSettingsService::load();
        if (!anyOn(*on)) {
            ++s.generation;
            cancelEverything(facility());
            finish();
            return;
        }
        in = gatherInputs(*on);
    } catch (const std::exception& e) {
        log(QStringLiteral("NotificationService reschedule error: "), QString::fromUtf8(e.what()));
        finish();
        return;
    }
    const quint64 generation = ++s.generation;
    s.computing = true;
    s.computeAgain = false;
    (void)QtConcurrent::run(&BackgroundWork::pool(), [in = std::move(*in), on = *on]() mutable -> std::optional<QList<Reminder>> {
        try {
            readEvents(in, on);
            return dueOf(in, on);
        } catch (const std::exception& e) {
            log(QStringLiteral("NotificationService reschedule error: "), QString::fromUtf8(e.what()));
            return std::nullopt;
        }
    }).then(QCoreApplication::instance(), [generation, finish](std::optional<QList<Reminder>> due) {
        State& s = state();
        // A request that comes while the reminders are armed (the facility may call
        // back) is served by one more run after this one.
        if (due && generation == s.generation && s.initialised && s.facility)
            arm(*s.facility, *due);
        s.computing = false;
        if (s.computeAgain) {
            s.computeAgain = false;
            runInBackground();
            return;
        }
        finish();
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

void NotificationService::rescheduleAll(std::function<void()> done)
{
    if (done)
        state().waiting.push_back(std::move(done));
    // During a guided tour the stores serve demo data: the real reminders would be
    // replaced by demo ones.
    if (TourPause::holdBack(QStringLiteral("reminder-reschedule"), [] { rescheduleAll(); }))
        return;
    runInBackground();
}

void NotificationService::rescheduleAllDebounced()
{
    State& s = state();
    registerShutdown();
    if (!s.debounce) {
        s.debounce = new ClockTimer(QCoreApplication::instance());
        QObject::connect(s.debounce.data(), &ClockTimer::timeout, [] {
            state().pending = false;
            rescheduleAll();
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
    ++s.generation;
    s.computeAgain = false;
    s.waiting.clear();
}

bool NotificationService::computing()
{
    return state().computing;
}
