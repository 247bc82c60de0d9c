#include "support/Waits.h"
#include "widgets/PartsInTurns.h"

#include <QLabel>
#include <QStringList>
#include <QTimer>
#include <QVBoxLayout>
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

// What a part made and hid is styled and shown by the next; a section the data left
// out (null) is passed over.
TEST(PartsInTurnsTest, ShowPolishedStylesAndShowsWhatWasMade)
{
    QWidget page;
    page.setStyleSheet(QStringLiteral("QLabel { font-size: 31px; }"));
    auto* column = new QVBoxLayout(&page);
    page.show();
    auto* made = new QLabel(QStringLiteral("section"), &page);
    made->hide();
    column->addWidget(made);
    ASSERT_FALSE(made->testAttribute(Qt::WA_WState_Polished));

    PartsInTurns::showPolished({ nullptr, made });
    EXPECT_TRUE(made->testAttribute(Qt::WA_WState_Polished));
    EXPECT_TRUE(made->isVisible());
    EXPECT_EQ(made->font().pixelSize(), 31);
}

} // namespace
