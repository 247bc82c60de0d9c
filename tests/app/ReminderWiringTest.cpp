/*
 * Checks, against a fake notification facility, that the application's real wiring drives the
 * reminder service. The fixture hands the fake to NotificationService and keeps a plain pointer to
 * count its listings; the tests run the start-up step, save and remove an event through the
 * stores, and flush from the main flow. The results arrive through the event loop, so the counts
 * are awaited, and moving the test clock replaces waiting for the debounce.
 */
#include "app/InitServices.h"
#include "app/MainFlowServices.h"
#include "core/Clock.h"
#include "logic/notifications/FakeNotificationFacility.h"
#include "logic/notifications/NotificationService.h"
#include "logic/persistence/RescheduleRequest.h"
#include "logic/persistence/ScheduleService.h"
#include "logic/persistence/TeamsService.h"
#include "platform/ConsoleLog.h"
#include "support/TestEnvironment.h"
#include "support/Waits.h"

namespace {

// The application's own wiring reaches the reminder service: the start-up, every
// store save that asks for a reschedule, and the main flow going to the background.
class ReminderWiringTest : public VkTest {
protected:
    void SetUp() override
    {
        VkTest::SetUp();
        auto fake = std::make_unique<FakeNotificationFacility>();
        facility = fake.get();
        NotificationService::setFacility(std::move(fake));
    }
    // The sink may still hold a lambda that refers to a test's local list, so it is emptied before
    // anything else can log.
    void TearDown() override
    {
        ConsoleLog::setSink({});
        RescheduleRequest::setHook(nullptr);
        VkTest::TearDown();
    }

    // Not owned: NotificationService holds the fake, so this stays usable only until the facility
    // is replaced.
    FakeNotificationFacility* facility = nullptr;

    // The step has to call back before run() returns, since stepDone is a local and is checked at
    // once. A missing "reminders" step fails the same check.
    void runRemindersStep()
    {
        const InitServices init = InitServices::standard();
        bool stepDone = false;
        for (const StartupStep& step : init.steps()) {
            if (step.name == QStringLiteral("reminders"))
                step.run([&](StepResult) { stepDone = true; });
        }
        ASSERT_TRUE(stepDone);
    }
};

TEST_F(ReminderWiringTest, StartUpStoresAndTheMainFlowReachTheService)
{
    runRemindersStep();
    ASSERT_TRUE(uitest::waitUntil([&] { return facility->listings == 1; }));

    TeamProfile team = TeamProfile::make(QStringLiteral("Lions"), {}, QStringLiteral("t1"));
    ASSERT_EQ(TeamsService::save(team), WriteResult::saved);
    ScheduleEvent e;
    e.id = QStringLiteral("e1");
    e.date = DateTime::fromParts(2025, 11, 20);
    ASSERT_EQ(ScheduleService::addOrUpdate(e), WriteResult::saved);
    EXPECT_TRUE(NotificationService::reschedulePending());
    // Two seconds is the debounce: the save alone only leaves a reschedule pending, and the second
    // listing follows this move of the clock.
    clock().advanceSeconds(2);
    ASSERT_TRUE(uitest::waitUntil([&] { return facility->listings == 2; }));
    EXPECT_EQ(facility->titles(), QStringList{QStringLiteral("Allenamento")});  // the texts are Italian by default

    ASSERT_EQ(ScheduleService::remove(QStringLiteral("e1")), WriteResult::saved);
    MainFlowServices::standard().flushPendingReschedule();
    // Armed without waiting for the debounce's two seconds.
    ASSERT_TRUE(uitest::waitUntil([&] { return facility->listings == 3; }));
    EXPECT_FALSE(NotificationService::reschedulePending());
    EXPECT_TRUE(facility->scheduled.empty());
}

TEST_F(ReminderWiringTest, ADesktopWithoutNotificationsIsOneStartUpLineUnderThePermissionRequest)
{
    QStringList console;
    ConsoleLog::setSink([&](const QString& line) { console << line; });
    facility->initError = QStringLiteral("no service");
    runRemindersStep();
    // The reschedule that follows the request meets the same failure and stays quiet.
    ASSERT_TRUE(uitest::waitUntil([&] { return facility->initCalls >= 2; }));
    EXPECT_EQ(console.filter(QStringLiteral("NotificationService")),
              QStringList{QStringLiteral("NotificationService permissions error: no service")});
}

} // namespace
