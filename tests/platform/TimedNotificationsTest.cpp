/*
 * Drives scheduled desktop notifications against a recording notifier and a test clock, so
 * instants tens of seconds away are reached without waiting for them. The fixture hands the
 * notifier to the scheduler; each test schedules or shows through the scheduler and reads the
 * result from the notifier's list. Moving the clock makes an item due, and a short real wait lets
 * the scheduler notice.
 */
#include "core/Clock.h"
#include "platform/TimedNotifications.h"
#include "support/TestEnvironment.h"
#include "support/Waits.h"

#include <QTest>

namespace {

using namespace std::chrono_literals;

class RecordingNotifier : public DesktopNotifier {
public:
    bool up = true;
    QStringList shown;
    bool reachable() override { return up; }
    bool notify(const QString& title, const QString& body) override
    {
        // A refused notification leaves no trace in shown.
        if (!up)
            return false;
        shown << title + QStringLiteral("|") + body;
        return true;
    }
};

class TimedNotificationsTest : public VkTest {
protected:
    std::shared_ptr<RecordingNotifier> notifier = std::make_shared<RecordingNotifier>();
    TimedNotifications timed{notifier, 20ms};

    qint64 inSeconds(qint64 s) { return Clock::nowMicros() + s * 1000000; }
};

TEST_F(TimedNotificationsTest, HandsEachOverWhenItsInstantComesEarliestFirst)
{
    ASSERT_FALSE(timed.initialise().has_value());
    timed.schedule(2, QStringLiteral("later"), QStringLiteral("b"), inSeconds(60));
    timed.schedule(1, QStringLiteral("sooner"), QStringLiteral("a"), inSeconds(30));
    timed.schedule(3, QStringLiteral("replaced"), QStringLiteral("x"), inSeconds(40));
    timed.schedule(3, QStringLiteral("replacing"), QStringLiteral("c"), inSeconds(45));
    timed.schedule(4, QStringLiteral("cancelled"), QStringLiteral("d"), inSeconds(10));
    EXPECT_TRUE(timed.cancel(4));
    EXPECT_EQ(*timed.pending(), (QList<int>{1, 2, 3}));

    // Real time passes here but the test clock has not been moved, so nothing is due yet.
    QTest::qWait(60);
    EXPECT_TRUE(notifier->shown.isEmpty());
    // The instants at 30 and 45 seconds have passed and the one at 60 has not. Id 3 appears once,
    // with its second text and time.
    clock().advanceSeconds(50);
    ASSERT_TRUE(uitest::waitUntil([&] { return notifier->shown.size() == 2; }));
    EXPECT_EQ(notifier->shown, (QStringList{"sooner|a", "replacing|c"}));
    EXPECT_EQ(*timed.pending(), QList<int>{2});

    timed.cancelAll();
    clock().advanceSeconds(60);
    QTest::qWait(60);
    EXPECT_EQ(notifier->shown.size(), 2);
    EXPECT_TRUE(timed.pending()->isEmpty());
}

TEST_F(TimedNotificationsTest, ReportsADesktopWithoutItsService)
{
    notifier->up = false;
    EXPECT_TRUE(timed.initialise().has_value());
    EXPECT_TRUE(timed.show(0, QStringLiteral("t"), QStringLiteral("b")).has_value());
}

} // namespace
