#include "logic/training/FrameTicker.h"
#include "logic/training/UndoQueue.h"

#include "core/Clock.h"
#include "support/TestEnvironment.h"

#include <QSignalSpy>

namespace {

class UndoQueueTest : public VkTest { };

TEST_F(UndoQueueTest, OnlyTheFirstThreeCountDownEachAtTheRateOfItsPlace)
{
    UndoQueue queue;
    for (int i = 0; i < 5; ++i)
        queue.push(QStringLiteral("item %1").arg(i), {});
    EXPECT_EQ(queue.unseen(), 2);

    EXPECT_FALSE(queue.advance(2.0));
    QList<double> left;
    for (const UndoQueue::Entry& e : queue.entries())
        left << e.remaining;
    EXPECT_EQ(left, (QList<double> { 6.0, 7.5, 7.8, 8.0, 8.0 }));

    // The oldest runs out; the others counted at their old places during that step.
    EXPECT_TRUE(queue.advance(6.0));
    ASSERT_EQ(queue.entries().size(), 4);
    EXPECT_EQ(queue.entries().first().label, QStringLiteral("item 1"));
    EXPECT_DOUBLE_EQ(queue.entries()[0].remaining, 6.0);
    EXPECT_DOUBLE_EQ(queue.entries()[1].remaining, 7.2);
    EXPECT_DOUBLE_EQ(queue.entries()[2].remaining, 8.0);
    EXPECT_EQ(queue.unseen(), 1);
}

TEST_F(UndoQueueTest, UndoingRestoresOnlyThatItemAndMovesTheOthersUp)
{
    UndoQueue queue;
    QStringList restored;
    QSignalSpy changed(&queue, &UndoQueue::changed);
    const int a = queue.push(QStringLiteral("a"), [&restored] { restored << "a"; });
    const int b = queue.push(QStringLiteral("b"), [&restored] { restored << "b"; });
    EXPECT_NE(a, b);
    EXPECT_EQ(changed.count(), 2);

    EXPECT_TRUE(queue.run(a));
    EXPECT_EQ(restored, QStringList { "a" });
    EXPECT_EQ(changed.count(), 3);
    ASSERT_EQ(queue.entries().size(), 1);
    EXPECT_EQ(queue.entries().first().id, b);
    EXPECT_FALSE(queue.run(a)); // gone already: nothing runs twice

    // Running out says nothing to listeners and restores nothing.
    EXPECT_TRUE(queue.advance(9.0));
    EXPECT_TRUE(queue.isEmpty());
    EXPECT_EQ(restored, QStringList { "a" });
    EXPECT_EQ(changed.count(), 3);

    // Ids are never reused.
    EXPECT_GT(queue.push(QStringLiteral("c"), {}), b);
}

TEST_F(UndoQueueTest, TheTickerReportsElapsedTimeOnTheApplicationClockFromEachStart)
{
    FrameTicker ticker;
    QList<qint64> frames;
    QObject::connect(&ticker, &FrameTicker::frame, [&frames](qint64 elapsed) { frames << elapsed; });

    ticker.tick(); // not started: no frame
    ticker.start();
    clock().advanceMicros(16'000);
    ticker.tick();
    // A window that produced no frames for a minute: the next frame counts all of it.
    clock().advanceSeconds(60);
    ticker.tick();
    // A clock set back gives no time back.
    clock().advanceSeconds(-30);
    ticker.tick();
    EXPECT_EQ(frames, (QList<qint64> { 16'000, 60'016'000, 60'016'000 }));

    ticker.stop();
    EXPECT_FALSE(ticker.isActive());
    clock().advanceSeconds(5);
    ticker.start();
    clock().advanceMicros(1'000);
    ticker.tick();
    EXPECT_EQ(frames.last(), 1'000);
}

} // namespace
