/*
 * Checks how reminder requests travel through NotificationService: a request is debounced or run
 * at once, a worker computes the reminders from saved teams, events, matches and switches, and the
 * result is armed on a FakeNotificationFacility. Tests save their data first, ask for a
 * reschedule, then read the facility. The clock is moved by hand, while waits let the worker and
 * the event loop catch up. The listings counter shows which requests became runs that reached the
 * facility.
 */
#include "core/Clock.h"
#include "l10n/AppLocale.h"
#include "logic/notifications/DueReminders.h"
#include "logic/notifications/NotificationService.h"
#include "logic/notifications/NotificationSettingsService.h"
#include "logic/persistence/DatabaseManager.h"
#include "logic/persistence/DemoMode.h"
#include "logic/persistence/TourPause.h"
#include "logic/persistence/GuestTeamsService.h"
#include "logic/persistence/ScheduleService.h"
#include "logic/persistence/TeamsService.h"
#include "logic/notifications/FakeNotificationFacility.h"
#include "platform/ConsoleLog.h"
#include "support/TestEnvironment.h"
#include "support/Waits.h"

#include <QTest>

namespace {

using namespace std::chrono_literals;

DateTime at(int y, int mo, int d, int h = 0, int mi = 0)
{
    return DateTime::fromParts(y, mo, d, h, mi);
}

TeamPlayer player(const QString& id, const QString& first, std::optional<DateTime> born,
                  std::optional<DateTime> certExpiry = std::nullopt)
{
    TeamPlayer p;
    p.id = id;
    p.firstName = first;
    p.lastName = QStringLiteral("Rossi");
    p.birthDate = born;
    p.medCertExpiry = certExpiry;
    return p;
}

ScheduleEvent titledEvent(const QString& id, const QString& title, const DateTime& day,
                          std::optional<QString> teamId = std::nullopt)
{
    ScheduleEvent e;
    e.id = id;
    e.type = EventType::other;
    e.title = title;
    e.date = day;
    e.startTime = QStringLiteral("18:00");
    e.teamId = std::move(teamId);
    return e;
}

class NotificationServiceTest : public VkTest {
protected:
    void SetUp() override
    {
        VkTest::SetUp();
        AppLocale::adopt(QStringLiteral("en"));
        // Ten in the morning on 1 March 2025 is where every test starts, so events from 2 March on
        // still lie ahead and a 1 June birthday next falls in 2025.
        clock().setMicros(at(2025, 3, 1, 10).toMicrosSinceEpoch());
        auto fake = std::make_unique<FakeNotificationFacility>();
        // The raw pointer is taken before the move because the service owns the fake afterwards;
        // it is good only while the service keeps this facility.
        facility = fake.get();
        NotificationService::setFacility(std::move(fake));
        ConsoleLog::setSink([this](const QString& line) { console << line; });
    }
    void TearDown() override
    {
        DemoMode::resetForTests();
        TourPause::resetForTests();
        // The sink captures this fixture, so it is replaced before the fixture is destroyed; a
        // later log line would otherwise write to a dead console list.
        ConsoleLog::setSink({});
        VkTest::TearDown();
    }

    // The clock counts microseconds, so 100 ms becomes 100000. Moving it is not enough for a timer
    // to fire: the event loop has to turn afterwards, as in settle().
    void advance(std::chrono::milliseconds by) { clock().advanceMicros(by.count() * 1000); }
    // Asks for a reschedule and waits until its reminders are armed.
    static void reschedule()
    {
        bool done = false;
        NotificationService::rescheduleAll([&done] { done = true; });
        ASSERT_TRUE(uitest::waitUntil([&done] { return done; }, 60000ms));
    }
    // Lets timers look at the moved clock.
    static void settle() { QTest::qWait(120); }

    void saveTeams(const QList<TeamProfile>& teams)
    {
        ASSERT_EQ(TeamsService::replaceAll(teams, teams.first().id), WriteResult::saved);
    }

    FakeNotificationFacility* facility = nullptr;
    QStringList console;
};

TEST_F(NotificationServiceTest, TenRequestsWithinASecondGiveOneRunTwoSecondsAfterTheLast)
{
    // Requests fall at 0, 100 and so on up to 900 ms, and the loop ends at 1000 ms. Each one
    // restarts the wait, so the run is due at 2900 ms, not at 2000 ms as the first request alone
    // would give.
    for (int i = 0; i < 10; ++i) {
        NotificationService::rescheduleAllDebounced();
        advance(100ms);
        QCoreApplication::processEvents();
    }
    // The last request was 100 ms ago.
    advance(1800ms);
    settle();
    EXPECT_EQ(facility->listings, 0);
    EXPECT_TRUE(NotificationService::reschedulePending());
    advance(100ms);
    ASSERT_TRUE(uitest::waitUntil([&] { return facility->listings == 1; }));
    EXPECT_FALSE(NotificationService::reschedulePending());
    // Five more seconds would bring out a second run if one of the earlier requests had kept a
    // timer of its own.
    advance(5s);
    settle();
    EXPECT_EQ(facility->listings, 1);
}

TEST_F(NotificationServiceTest, FlushRunsAPendingRequestAtOnceAndNothingFollows)
{
    NotificationService::flushPendingReschedule();
    EXPECT_EQ(facility->listings, 0);

    NotificationService::rescheduleAllDebounced();
    NotificationService::flushPendingReschedule();
    EXPECT_FALSE(NotificationService::reschedulePending());
    // Armed as soon as the worker has computed, without the debounce's two seconds.
    ASSERT_TRUE(uitest::waitUntil([&] { return facility->listings == 1; }));
    advance(3s);
    settle();
    EXPECT_EQ(facility->listings, 1);
}

TEST_F(NotificationServiceTest, ArmsTheFirstFourHundredOfFourHundredFifty)
{
    // 110 players: 110 birthdays and 330 certificate reminders come first, then 10 events.
    QList<TeamPlayer> roster;
    for (int i = 0; i < 110; ++i)
        roster << player(QStringLiteral("p%1").arg(i), QStringLiteral("P%1").arg(i), at(2000, 6, 1), at(2025, 4, 10));
    saveTeams({TeamProfile::make(QStringLiteral("Own"), roster, QStringLiteral("t1"))});
    QList<ScheduleEvent> events;
    for (int i = 0; i < 10; ++i)
        events << titledEvent(QStringLiteral("e%1").arg(i), QStringLiteral("Event %1").arg(i), at(2025, 3, 2 + i));
    ASSERT_EQ(ScheduleService::saveAll(events), WriteResult::saved);
    // The order is events, birthdays, medCerts, attendance, scores. The last two are off so that
    // they add nothing to the 450 reminders.
    const NotificationSettings only{true, true, true, false, false};
    ASSERT_EQ(NotificationSettingsService::save(only), WriteResult::saved);

    // Under the limit of 400 fit 110 birthdays and 290 certificate reminders; the last 40
    // certificate reminders and all 10 events are left out.
    reschedule();
    EXPECT_EQ(NotificationService::pendingCount(), 400);
    ASSERT_EQ(facility->scheduled.size(), 400u);
    EXPECT_EQ(facility->scheduled.begin()->first, 1);
    EXPECT_EQ(facility->scheduled.rbegin()->first, 400);
    // Number 1 goes to a birthday three months away, while Event 0, due the very next day, is cut:
    // reminders are ranked by kind before time.
    EXPECT_EQ(facility->scheduled.at(1).title, QStringLiteral("P0 Rossi's birthday 🎂"));
    EXPECT_EQ(facility->scheduled.at(1).atMicros, at(2025, 6, 1, 9).toMicrosSinceEpoch());
    EXPECT_FALSE(facility->titles().contains(QStringLiteral("Event 0 at 18:00")));

    // Turning every switch off cancels everything.
    ASSERT_EQ(NotificationSettingsService::save({false, false, false, false, false}), WriteResult::saved);
    reschedule();
    EXPECT_EQ(NotificationService::pendingCount(), 0);
}

TEST_F(NotificationServiceTest, RemindsOfOwnTeamsAndFollowedEventsOnly)
{
    GuestTeam followed;
    followed.teamId = QStringLiteral("followed");
    followed.mode = GuestMode::follower;
    GuestTeam administered;
    administered.teamId = QStringLiteral("admin");
    administered.mode = GuestMode::admin;
    ASSERT_EQ(GuestTeamsService::add(followed), WriteResult::saved);
    ASSERT_EQ(GuestTeamsService::add(administered), WriteResult::saved);
    // Both players have the same birthday, but the titles expected below hold only the one from
    // the own team: following a team brings its events, not its players' birthdays.
    saveTeams({TeamProfile::make(QStringLiteral("Own"), {player(QStringLiteral("p1"), QStringLiteral("Own"), at(2000, 5, 1))},
                                 QStringLiteral("own")),
               TeamProfile::make(QStringLiteral("F"), {player(QStringLiteral("p2"), QStringLiteral("Guest"), at(2000, 5, 1))},
                                 QStringLiteral("followed"))});
    // With an empty title the event is named by its type, giving "Training at 18:00".
    ScheduleEvent followedTraining = titledEvent(QStringLiteral("e4"), QString(), at(2025, 3, 3), QStringLiteral("followed"));
    followedTraining.type = EventType::training;
    ASSERT_EQ(ScheduleService::saveAll({titledEvent(QStringLiteral("e1"), QStringLiteral("Own"), at(2025, 3, 2), QStringLiteral("own")),
                                        titledEvent(QStringLiteral("e2"), QStringLiteral("Followed"), at(2025, 3, 2),
                                                    QStringLiteral("followed")),
                                        titledEvent(QStringLiteral("e3"), QStringLiteral("Administered"), at(2025, 3, 2),
                                                    QStringLiteral("admin")),
                                        titledEvent(QStringLiteral("e5"), QStringLiteral("No team"), at(2025, 3, 2)),
                                        followedTraining}),
              WriteResult::saved);

    // No switches were saved, so all five count as on. Attendance is therefore enabled, and its
    // absence from the titles comes from the team being a followed one.
    reschedule();
    // A followed team's training reminds of the session, never of its attendance.
    EXPECT_EQ(facility->titles(),
              (QStringList{"Own Rossi's birthday 🎂", "Own at 18:00", "Followed at 18:00", "No team at 18:00",
                           "Training at 18:00"}));
}

TEST_F(NotificationServiceTest, ScoresReminderEndsOnceTheLinkedMatchHasData)
{
    ASSERT_TRUE(DatabaseManager::init());
    ScheduleEvent fixture = titledEvent(QStringLiteral("m1"), QString(), at(2025, 3, 2));
    fixture.type = EventType::match;
    fixture.opponent = QStringLiteral("Lupi");
    ASSERT_EQ(ScheduleService::saveAll({fixture}), WriteResult::saved);
    ASSERT_EQ(NotificationSettingsService::save({false, false, false, false, true}), WriteResult::saved);
    Match planned;
    planned.ourTeamName = QStringLiteral("Us");
    planned.opponentName = QStringLiteral("Lupi");
    planned.date = at(2025, 3, 2, 18);
    // A set at 0-0 counts as no data: the match exists and is linked to the event, but its scores
    // are still asked for.
    planned.sets = {MatchSet{1, 0, 0, std::nullopt}};
    planned.eventId = QStringLiteral("m1");
    ASSERT_EQ(DatabaseManager::saveMatch(planned), WriteResult::saved);

    reschedule();
    EXPECT_EQ(facility->titles(), QStringList{"Match over! 🏐"});

    // At 25-20 the linked match has scores, so the next run must withdraw the reminder armed
    // before, not just skip arming a new one.
    planned.sets = {MatchSet{1, 25, 20, std::nullopt}};
    ASSERT_EQ(DatabaseManager::saveMatch(planned), WriteResult::saved);
    reschedule();
    EXPECT_TRUE(facility->scheduled.empty());
}

TEST_F(NotificationServiceTest, ARequestDuringARunGetsOneFreshRunAfterIt)
{
    ASSERT_EQ(ScheduleService::saveAll({titledEvent(QStringLiteral("e1"), QStringLiteral("Old"), at(2025, 3, 2))}),
              WriteResult::saved);
    int requests = 0;
    facility->duringSchedule = [&](int) {
        // Only the first schedule() call makes a request. The follow-up run calls schedule() too,
        // and without this guard it would ask for yet another run each time.
        if (requests++ > 0)
            return;
        // The event changes while the run is handing out the old one.
        ASSERT_EQ(ScheduleService::saveAll({titledEvent(QStringLiteral("e1"), QStringLiteral("New"), at(2025, 3, 2))}),
                  WriteResult::saved);
        NotificationService::rescheduleAll();
        EXPECT_EQ(facility->listings, 1) << "a second run started inside the first";
    };
    reschedule();
    // One listing is the interrupted run, the other its follow-up. The first run still stores Old
    // once the hook returns, and the second replaces it with New.
    EXPECT_EQ(facility->listings, 2);
    EXPECT_EQ(facility->titles(), QStringList{"New at 18:00"});
}

// Every run reads and sifts the events on a worker: the call returns at once, and
// what was armed stays armed until the new reminders are ready. A request that comes
// while a run computes drops that run's answer, so older data are never armed after it.
TEST_F(NotificationServiceTest, EveryRunComputesOnAWorkerAndALaterRequestWins)
{
    QList<ScheduleEvent> many;
    // The remainder spreads the events over 300 days, about 67 on each, so the first hundred fall
    // within two days. The large number keeps the worker busy while the next request arrives.
    for (int i = 0; i < 20000; ++i)
        many << titledEvent(QStringLiteral("e%1").arg(i), QStringLiteral("Old"), at(2025, 3, 2).addDays(i % 300));
    ASSERT_EQ(ScheduleService::saveAll(many), WriteResult::saved);
    reschedule();
    ASSERT_EQ(facility->scheduled.size(), 100u);  // events remind of the first hundred

    bool firstDone = false;
    NotificationService::rescheduleAll([&firstDone] { firstDone = true; });
    // These checks come before the event loop turns again: the callback, the listing and the
    // change of armed reminders all wait for the worker's answer.
    EXPECT_TRUE(NotificationService::computing());
    EXPECT_FALSE(firstDone);
    EXPECT_EQ(facility->listings, 1);
    EXPECT_EQ(facility->scheduled.size(), 100u);
    ASSERT_EQ(ScheduleService::saveAll({titledEvent(QStringLiteral("n"), QStringLiteral("New"), at(2025, 3, 2))}),
              WriteResult::saved);
    reschedule();
    // The dropped run arms nothing, but its callback is still called, so a caller waiting on it is
    // not left hanging. The two listings below belong to the first and the last request.
    EXPECT_TRUE(firstDone);
    EXPECT_FALSE(NotificationService::computing());
    EXPECT_EQ(facility->listings, 2) << "the older answer was armed";
    EXPECT_EQ(facility->titles(), QStringList{"New at 18:00"});

    // Alone, the debounced run arms what it computed.
    ASSERT_EQ(ScheduleService::saveAll({titledEvent(QStringLiteral("m"), QStringLiteral("Later"), at(2025, 3, 4))}),
              WriteResult::saved);
    NotificationService::rescheduleAllDebounced();
    advance(2s);
    // The run it starts can begin and end within one turn of the loop on a busy
    // machine: what is waited for is the request taken up, then its reminders armed.
    ASSERT_TRUE(uitest::waitUntil([] { return !NotificationService::reschedulePending(); }));
    ASSERT_TRUE(uitest::waitUntil([&] { return facility->listings == 3; }, 60000ms));
    EXPECT_EQ(facility->titles(), QStringList{"Later at 18:00"});
}

TEST_F(NotificationServiceTest, DuringAGuidedTourTheRescheduleWaitsForTheRealData)
{
    ASSERT_EQ(ScheduleService::saveAll({titledEvent(QStringLiteral("e1"), QStringLiteral("Real"), at(2025, 3, 2))}),
              WriteResult::saved);
    {
        // Leaving the inner scope destroys the session and ends the tour. That alone must release
        // the held request, as no new one is made afterwards.
        DemoMode::Session tour;
        NotificationService::rescheduleAll();
        EXPECT_EQ(facility->listings, 0);
    }
    ASSERT_TRUE(uitest::waitUntil([&] { return facility->listings == 1; }));
    EXPECT_EQ(facility->titles(), QStringList{"Real at 18:00"});
}

TEST_F(NotificationServiceTest, AnUnreachableDesktopMakesEveryCallReturnQuietly)
{
    facility->initError = QStringLiteral("no service");
    ASSERT_EQ(ScheduleService::saveAll({titledEvent(QStringLiteral("e1"), QStringLiteral("E"), at(2025, 3, 2))}),
              WriteResult::saved);
    // The callback has to be called even when initialising fails, or this helper would wait out
    // its whole limit.
    reschedule();
    NotificationService::showTest();
    reschedule();
    EXPECT_FALSE(NotificationService::requestPermissions());
    EXPECT_EQ(NotificationService::pendingCount(), 0);
    EXPECT_TRUE(facility->scheduled.empty());
    EXPECT_TRUE(facility->shown.empty());
    // Several calls have met the same failure by now, but the error is logged only once.
    EXPECT_EQ(console.filter(QStringLiteral("NotificationService")), QStringList{"NotificationService init error: no service"});

    // Once the desktop's service is there, the next call picks it up.
    facility->initError.reset();
    // A failed start is not final: initialise() is tried again, now succeeds, and the event saved
    // earlier can be armed.
    EXPECT_TRUE(NotificationService::requestPermissions());
    reschedule();
    EXPECT_EQ(NotificationService::pendingCount(), 1);
}

TEST_F(NotificationServiceTest, CancelsEverythingWhenTheScheduleCannotBeListed)
{
    // Number 7 is put in directly, as a leftover. Since pending() fails, the run cannot learn that
    // it exists, so it has to clear everything.
    facility->scheduled[7] = {QStringLiteral("stale"), QString(), 0};
    facility->listingFails = true;
    reschedule();
    EXPECT_TRUE(facility->scheduled.empty());
}

// Number 0 stays clear of the reminders, which are numbered from 1, so a test notification cannot
// replace one of them.
TEST_F(NotificationServiceTest, TestNotificationIsNumberZeroInTheLanguageInEffect)
{
    NotificationService::showTest();
    AppLocale::adopt(QStringLiteral("it"));
    NotificationService::showTest();
    ASSERT_EQ(facility->shown.size(), 2u);
    EXPECT_EQ(facility->shown[0].first, 0);
    EXPECT_EQ(facility->shown[0].second.title, QStringLiteral("Test notification 🏐"));
    EXPECT_EQ(facility->shown[0].second.body, QStringLiteral("Volley KELM notifications are working correctly."));
    EXPECT_EQ(facility->shown[1].second.title, QStringLiteral("Notifica di prova 🏐"));
}

} // namespace
