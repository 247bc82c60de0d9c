/*
 * Drives an undo queue and the view that shows it through whole countdowns without waiting in real
 * time. Each test pushes deletions into the queue, moves a manual clock forward in 10 ms frames
 * and ticks the view's ticker by hand, then reads the remaining times from the queue and the
 * texts, buttons and visibility from the view. The clock must move before each tick, because the
 * tick is what turns passed time into countdown.
 */
#include "features/training/UndoStackView.h"

#include "core/Clock.h"
#include "l10n/AppLocale.h"
#include "logic/training/UndoQueue.h"
#include "support/TestEnvironment.h"
#include "support/UiTestHelper.h"
#include "widgets/AlertDialog.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <cmath>

namespace {

class UndoStackViewTest : public VkTest {
protected:
    // The language is put on the window before the view is built inside it, so texts such as "in
    // attesa" come out in Italian. The stretch takes the spare height and keeps the stack at the
    // bottom of the window.
    void SetUp() override
    {
        VkTest::SetUp();
        window_ = std::make_unique<QWidget>();
        window_->resize(420, 400);
        AppLocale::setContextLanguage(window_.get(), QStringLiteral("it"));
        queue_ = new UndoQueue(window_.get());
        auto* column = new QVBoxLayout(window_.get());
        column->addStretch(1);
        view_ = new UndoStackView(queue_, window_.get());
        column->addWidget(view_);
        window_->show();
        uitest::processEvents();
    }
    // Destroying the window takes the view and queue with it, so queue_ and view_ dangle from here
    // on. It happens before the base class tears down the environment they ran in.
    void TearDown() override
    {
        window_.reset();
        VkTest::TearDown();
    }

    // One frame every 10 ms of the manual clock, for `seconds`.
    void run(double seconds)
    {
        // Rounded, not truncated: the difference of two marks, such as 8.02 - 7.98, may come out
        // just under 0.04, and truncation would then run 3 frames in place of 4.
        const int frames = int(std::lround(seconds * 100));
        for (int i = 0; i < frames; ++i) {
            clock().advanceMicros(10'000);
            view_->ticker()->tick();
        }
    }

    QStringList labels() const
    {
        QStringList out;
        for (QWidget* card : view_->cards())
            out << card->findChild<QLabel*>(QStringLiteral("undo-card-label"))->text();
        return out;
    }

    std::unique_ptr<QWidget> window_;
    UndoQueue* queue_ = nullptr;
    UndoStackView* view_ = nullptr;
};

TEST_F(UndoStackViewTest, ThreeDeletionsAtOnceRunOutAtEightFourteenAndNineteenPointSevenSeconds)
{
    QStringList restored;
    // The name is captured by value because the callback outlives the loop variable; the list is
    // captured by reference and must outlive the queue's use of it.
    for (const char* name : { "Squat", "Affondi", "Plank" })
        queue_->push(QString::fromLatin1(name), [&restored, name] { restored << name; });
    ASSERT_TRUE(view_->ticker()->isActive());

    // Frames in steps of 10 ms: each deletion leaves within a frame of its time.
    struct Mark {
        double at;
        int left;
    };
    // The times fit a countdown of 8 s that runs at full speed for the oldest, a quarter for the
    // second and a tenth for the third. At 8 s the second has 8 - 2 = 6 s left and leaves at 14 s;
    // by then the third has 8 - 0.8 - 1.5 = 5.7 s left and leaves at 19.7 s.
    const Mark marks[] = { { 7.98, 3 }, { 8.02, 2 }, { 13.98, 2 }, { 14.02, 1 }, { 19.68, 1 }, { 19.72, 0 } };
    double now = 0;
    for (const Mark& m : marks) {
        run(m.at - now);
        now = m.at;
        EXPECT_EQ(queue_->entries().size(), m.left) << "at " << m.at << " s";
    }
    EXPECT_TRUE(restored.isEmpty()); // the deletions stay
    EXPECT_FALSE(view_->ticker()->isActive());
    EXPECT_TRUE(view_->isHidden());
}

TEST_F(UndoStackViewTest, FiveDeletionsShowThreeCardsAndTwoWaitingWithOnlyTheOldestUndoable)
{
    QStringList restored;
    for (int i = 1; i <= 5; ++i)
        queue_->push(QStringLiteral("Esercizio %1").arg(i), [&restored, i] { restored << QString::number(i); });
    uitest::processEvents();

    // The oldest at the bottom, the newest shown one on top.
    EXPECT_EQ(labels(), (QStringList { "Esercizio 3", "Esercizio 2", "Esercizio 1" }));
    ASSERT_FALSE(view_->waitingLine()->isHidden());
    EXPECT_EQ(view_->waitingLine()->text(), QStringLiteral("+2 in attesa"));
    const QList<QWidget*> cards = view_->cards();
    // The later cards.last() and cards[1] need this size, so a wrong count ends the test here.
    ASSERT_EQ(cards.size(), 3);
    QList<bool> enabled;
    for (QWidget* card : cards)
        enabled << card->findChild<QPushButton*>(QStringLiteral("undo-card-action"))->isEnabled();
    EXPECT_EQ(enabled, (QList<bool> { false, false, true }));
    EXPECT_EQ(cards.last()->findChild<QPushButton*>(QStringLiteral("undo-card-action"))->text(),
        AlertDialog::standardLabel(QDialogButtonBox::Cancel).toUpper());
    uitest::shoot(window_.get(), QStringLiteral("training-undo-stack-it"));

    // Frozen ones keep their full time until they move up.
    run(2.0);
    // Entries are in push order, oldest first, so index 3 is the fourth deletion, the first
    // without a card. Exact equality holds because none of its time has been used.
    EXPECT_DOUBLE_EQ(queue_->entries()[3].remaining, 8.0);
    // 2 s of 8 s are gone, which leaves 6 / 8 = 0.75 of the bar.
    EXPECT_NEAR(cards.last()->property("progress").toDouble(), 0.75, 0.01);

    // Both pointers are taken before the click, so the second card can be compared by address
    // afterwards.
    QWidget* oldestCard = cards.last();
    QWidget* secondCard = cards[1];
    oldestCard->findChild<QPushButton*>(QStringLiteral("undo-card-action"))->click();
    EXPECT_EQ(restored, QStringList { "1" });
    uitest::processEvents();
    EXPECT_EQ(labels(), (QStringList { "Esercizio 4", "Esercizio 3", "Esercizio 2" }));
    EXPECT_EQ(view_->waitingLine()->text(), QStringLiteral("+1 in attesa"));
    // A card keeps its identity as it moves down, and now it can be undone.
    EXPECT_EQ(view_->cards().last(), secondCard);
    EXPECT_TRUE(secondCard->findChild<QPushButton*>(QStringLiteral("undo-card-action"))->isEnabled());

    // Now the fourth counts, the fifth still waits.
    run(1.0);
    // With the first entry gone the indexes have shifted by one: 2 is now the fourth deletion and
    // 3 the fifth.
    EXPECT_LT(queue_->entries()[2].remaining, 8.0);
    EXPECT_DOUBLE_EQ(queue_->entries()[3].remaining, 8.0);
}

TEST_F(UndoStackViewTest, UndoingTheLastEntryStopsTheClockAndTheNextStartsFromZero)
{
    queue_->push(QStringLiteral("Blocco"), {});
    run(3.0);
    ASSERT_EQ(queue_->entries().size(), 1);
    // This undoes through the queue by id, without a click on a card, so the view has to notice
    // the change by itself.
    queue_->run(queue_->entries().first().id);
    EXPECT_FALSE(view_->ticker()->isActive());
    EXPECT_TRUE(view_->isHidden());

    // Time that passes with nothing waiting is not charged to the next deletion.
    clock().advanceSeconds(30);
    queue_->push(QStringLiteral("Esercizio"), {});
    ASSERT_TRUE(view_->ticker()->isActive());
    run(0.5);
    // 50 frames of 10 ms take 0.5 s from 8 s. Had the idle 30 s been counted too, the entry would
    // already have run out; the tolerance only covers the rounding of 50 subtractions.
    EXPECT_NEAR(queue_->entries().first().remaining, 7.5, 1e-9);
}

} // namespace
