/*
 * Tests the registry that maps keys to screen tour routines, together with the two small types
 * around it: TourRequest, which announces a wanted tour, and TourAnswer, on which a routine waits.
 * Registry and requests are shared by the whole process, so both are reset before and after each
 * test. Many routines answer false on purpose, because a key with no routine counts as completed
 * and yields true.
 */
#include "logic/tours/ScreenTours.h"
#include "logic/tours/TourAnswer.h"
#include "logic/tours/TourRequest.h"
#include "support/TestEnvironment.h"

#include <QCoro/QCoroTimer>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTimer>

using namespace std::chrono_literals;

namespace {

class ScreenToursTest : public VkTest {
protected:
    void SetUp() override
    {
        VkTest::SetUp();
        ScreenTours::resetForTests();
        // The lower bound on the waiting time further down is worked out from these 2 ms and must
        // change with them.
        ScreenTours::setWaitStep(2ms);
        TourRequest::resetForTests();
    }
    void TearDown() override
    {
        ScreenTours::resetForTests();
        TourRequest::resetForTests();
        VkTest::TearDown();
    }

    // The counter is held as a bare pointer and raised when the routine runs, so it must outlive
    // the registration.
    static TourRoutine answering(bool result, int* runs = nullptr)
    {
        return [result, runs]() -> QCoro::Task<bool> {
            if (runs)
                ++*runs;
            co_return result;
        };
    }
};

TEST_F(ScreenToursTest, RunsTheRoutineRegisteredUnderTheKeyLatestWins)
{
    int first = 0;
    int second = 0;
    ScreenTours::registerTour(QStringLiteral("calendar"), answering(true, &first));
    ScreenTours::registerTour(QStringLiteral("calendar"), answering(false, &second));
    EXPECT_TRUE(ScreenTours::has(QStringLiteral("calendar")));

    EXPECT_FALSE(QCoro::waitFor(ScreenTours::run(QStringLiteral("calendar"))));
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);

    ScreenTours::unregisterTour(QStringLiteral("calendar"));
    EXPECT_FALSE(ScreenTours::has(QStringLiteral("calendar")));
}

TEST_F(ScreenToursTest, WaitsForAScreenThatRegistersLateAndCountsAMissingOneAsCompleted)
{
    int runs = 0;
    // The screen registers a few waiting steps after the tour asked for it.
    QTimer::singleShot(
        10ms, [&runs] { ScreenTours::registerTour(QStringLiteral("team:detail"), answering(false, &runs)); });
    // waitFor runs the event loop, which lets the timer fire during the wait. The 10 ms must stay
    // shorter than all the waiting steps together, or the result would be the true of a missing
    // screen.
    EXPECT_FALSE(QCoro::waitFor(ScreenTours::run(QStringLiteral("team:detail"))));
    EXPECT_EQ(runs, 1);

    // Nothing ever registers: after the waiting steps the chain goes on.
    QElapsedTimer waited;
    waited.start();
    EXPECT_TRUE(QCoro::waitFor(ScreenTours::run(QStringLiteral("data:detail"))));
    // One step of 2 ms for each attempt, less 5 ms of tolerance for timers that fire a little
    // early.
    EXPECT_GE(waited.elapsed(), ScreenTours::kWaitAttempts * 2 - 5);
}

TEST_F(ScreenToursTest, AScreenLeavingRemovesOnlyItsOwnRoutines)
{
    auto older = std::make_unique<ScreenTours::Registration>();
    older->add(QStringLiteral("sheets"), answering(true));
    older->add(QStringLiteral("sheets:detail"), answering(true));
    int newer = 0;
    {
        // The new screen is built before the old one is disposed of.
        ScreenTours::Registration replacement;
        replacement.add(QStringLiteral("sheets"), answering(false, &newer));
        // At this point the replacement owns "sheets" while the old screen still owns
        // "sheets:detail", so only the second key may disappear.
        older.reset();
        EXPECT_TRUE(ScreenTours::has(QStringLiteral("sheets")));
        EXPECT_FALSE(ScreenTours::has(QStringLiteral("sheets:detail")));
        EXPECT_FALSE(QCoro::waitFor(ScreenTours::run(QStringLiteral("sheets"))));
        EXPECT_EQ(newer, 1);
    }
    EXPECT_FALSE(ScreenTours::has(QStringLiteral("sheets")));
}

TEST_F(ScreenToursTest, ARoutineKeepsRunningWhenItsScreenUnregistersMeanwhile)
{
    const TourAnswer answer;
    auto registration = std::make_unique<ScreenTours::Registration>();
    // The routine's captured state lives in the registry's copy of the lambda.
    const QString title = QStringLiteral("captured");
    QString seen;
    registration->add(QStringLiteral("scouting:essential"), [answer, title, &seen]() -> QCoro::Task<bool> {
        const bool result = co_await answer;
        seen = title;
        co_return result;
    });
    // The task starts at once and suspends on the answer, so the registration below is removed in
    // the middle of the run.
    auto running = ScreenTours::run(QStringLiteral("scouting:essential"));
    registration.reset();
    answer.deliver(true);
    EXPECT_TRUE(QCoro::waitFor(running));
    // The title is read after the resume, so it is right only if the captures outlived the
    // registration.
    EXPECT_EQ(seen, title);
}

TEST_F(ScreenToursTest, TourRequestsMoveTheTickAndOverwriteTheChapter)
{
    QSignalSpy ticks(TourRequest::instance(), &TourRequest::tickChanged);
    EXPECT_EQ(TourRequest::tick(), 0);
    EXPECT_EQ(TourRequest::pendingChapter(), std::nullopt);

    TourRequest::ask(QStringLiteral("calendario"));
    TourRequest::ask(QStringLiteral("dati"));
    EXPECT_EQ(TourRequest::tick(), 2);
    EXPECT_EQ(TourRequest::pendingChapter(), QStringLiteral("dati"));
    // A request without a chapter clears the pending one but still moves the tick, here to 3.
    TourRequest::ask();
    EXPECT_EQ(TourRequest::pendingChapter(), std::nullopt);
    // Fatal on a mismatch, because the next line reads the third signal by index.
    ASSERT_EQ(ticks.size(), 3);
    EXPECT_EQ(ticks.at(2).at(0).toInt(), 3);
}

TEST_F(ScreenToursTest, AnAnswerResumesItsWaiterOnlyFromTheEventLoop)
{
    const TourAnswer answer;
    bool resumed = false;
    // Both values are passed as parameters because the lambda object is gone after this statement.
    // Parameters live in the coroutine's frame, while captures would dangle at the resume.
    auto waiter = [](TourAnswer a, bool& flag) -> QCoro::Task<bool> {
        const bool value = co_await a;
        flag = true;
        co_return value;
    }(answer, resumed);
    answer.deliver(true);
    answer.deliver(false); // the first answer holds
    // The answer is already there, but the event loop has not run since, so the waiter is still
    // suspended.
    EXPECT_FALSE(resumed);
    EXPECT_TRUE(QCoro::waitFor(waiter));
    EXPECT_TRUE(resumed);
    EXPECT_EQ(answer.value(), true);
}

} // namespace
