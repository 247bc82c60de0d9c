/*
 * Checks that jobs wait while a DemoMode::Session lives and run once it has ended. TourPause keeps
 * one job per key, and ending the session leaves the jobs to the event loop, so the tests pump the
 * loop to see them run. Both classes keep state beyond a single test, hence the resets before and
 * after.
 */
#include "logic/persistence/TourPause.h"
#include "logic/persistence/DemoMode.h"
#include "logic/persistence/RescheduleRequest.h"
#include "support/TestEnvironment.h"

#include <QCoreApplication>

namespace {

class TourPauseTest : public VkTest {
protected:
    void SetUp() override
    {
        VkTest::SetUp();
        DemoMode::resetForTests();
        TourPause::resetForTests();
    }
    void TearDown() override
    {
        // The hook set in a test captures a local counter by reference, so it must not outlive
        // that test.
        RescheduleRequest::setHook(nullptr);
        TourPause::resetForTests();
        DemoMode::resetForTests();
        VkTest::TearDown();
    }

    static void letQueuedCallsRun() { QCoreApplication::processEvents(); }
};

TEST_F(TourPauseTest, OutsideATourJobsRunAtOnce)
{
    int runs = 0;
    EXPECT_TRUE(TourPause::runOrDefer(QStringLiteral("sync"), [&runs] { ++runs; }));
    // holdBack answers false outside a tour and does not run the job itself, so runs stays at 1.
    EXPECT_FALSE(TourPause::holdBack(QStringLiteral("sync"), [&runs] { ++runs; }));
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(TourPause::deferredCount(), 0);
}

TEST_F(TourPauseTest, JobsHeldBackDuringATourRunOnceEachAfterIt)
{
    QStringList ran;
    {
        DemoMode::Session tour;
        EXPECT_FALSE(TourPause::runOrDefer(QStringLiteral("sync"), [&ran] { ran << "sync 1"; }));
        EXPECT_FALSE(TourPause::runOrDefer(QStringLiteral("presence"), [&ran] { ran << "presence"; }));
        // The later job under a key replaces the earlier one.
        EXPECT_FALSE(TourPause::runOrDefer(QStringLiteral("sync"), [&ran] { ran << "sync 2"; }));
        EXPECT_TRUE(TourPause::isDeferred(QStringLiteral("sync")));
        letQueuedCallsRun();
        EXPECT_TRUE(ran.isEmpty());
    }
    // Not inside the code that ended the tour, but right after it.
    EXPECT_TRUE(ran.isEmpty());
    letQueuedCallsRun();
    // The replaced sync job keeps its first place, ahead of presence.
    EXPECT_EQ(ran, (QStringList { "sync 2", "presence" }));
    EXPECT_EQ(TourPause::deferredCount(), 0);

    letQueuedCallsRun();
    EXPECT_EQ(ran.size(), 2);
}

TEST_F(TourPauseTest, ANewTourStartedBeforeTheJobsRanKeepsThemWaiting)
{
    int runs = 0;
    auto first = std::make_unique<DemoMode::Session>();
    TourPause::runOrDefer(QStringLiteral("sync"), [&runs] { ++runs; });
    first.reset();
    // The second tour begins before the loop turns, so the jobs must check again for a tour when
    // their turn comes.
    DemoMode::Session second;
    letQueuedCallsRun();
    EXPECT_EQ(runs, 0);
    EXPECT_TRUE(TourPause::isDeferred(QStringLiteral("sync")));
}

TEST_F(TourPauseTest, ReminderReschedulesWaitForTheEndOfTheTour)
{
    int reschedules = 0;
    RescheduleRequest::setHook([&reschedules] { ++reschedules; });
    RescheduleRequest::raise();
    EXPECT_EQ(reschedules, 1);
    {
        DemoMode::Session tour;
        RescheduleRequest::raise();
        RescheduleRequest::raise();
        letQueuedCallsRun();
        EXPECT_EQ(reschedules, 1);
    }
    letQueuedCallsRun();
    // Both raises during the tour share one deferred run: 1 + 1 = 2.
    EXPECT_EQ(reschedules, 2);
}

} // namespace
