#include "support/Waits.h"
#include "widgets/PartsInTurns.h"

#include <QStringList>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// The window's timers get their turn between the parts: one that comes due while a
// part runs fires before the next part, not after it (an animation's frame, or the
// heartbeat of a window that must answer, never waits for two parts at once).
TEST(PartsInTurnsTest, ATimerDueDuringAPartFiresBeforeTheNextPart)
{
    QStringList order;
    QTimer due;
    due.setSingleShot(true);
    due.setInterval(0);
    QObject::connect(&due, &QTimer::timeout, [&order] { order << QStringLiteral("timer"); });
    PartsInTurns parts;
    parts.start({
        [&order] { order << QStringLiteral("first"); },
        [&order, &due] {
            order << QStringLiteral("second");
            due.start();
        },
        [&order] { order << QStringLiteral("third"); },
    });
    // The first part runs at once, the others in later turns.
    EXPECT_EQ(order, QStringList { QStringLiteral("first") });
    EXPECT_TRUE(parts.running());
    ASSERT_TRUE(uitest::waitUntil([&order] { return order.size() == 4; }));
    EXPECT_EQ(order, (QStringList { "first", "second", "timer", "third" }));
    EXPECT_FALSE(parts.running());

    // Given up, the parts not yet run never run.
    order.clear();
    parts.start({ [&order] { order << QStringLiteral("a"); }, [&order] { order << QStringLiteral("b"); } });
    parts.cancel();
    QTimer::singleShot(20, [&order] { order << QStringLiteral("later"); });
    ASSERT_TRUE(uitest::waitUntil([&order] { return order.contains(QStringLiteral("later")); }));
    EXPECT_EQ(order, (QStringList { "a", "later" }));
}

} // namespace
