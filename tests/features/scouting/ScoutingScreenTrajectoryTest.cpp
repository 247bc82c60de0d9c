/*
 * Drives the scouting screen with clicks and checks when the drawing sheet opens and what becomes
 * of its result. The fixture turns trajectory tracking on, then each test opens the screen, picks
 * a player, skill and rating, and answers the sheet with drawAndConfirm() or dismiss(). Two
 * records are compared: `match`, the one in memory, gets the action at once, while stored() reads
 * what was saved, which follows only when the sheet is answered.
 */
#include "ScoutingScreenFixture.h"

#include "features/scouting/TrajectorySheet.h"

#include <QPointer>

namespace {

class ScoutingTrajectoryTest : public ScoutingScreenTest {
protected:
    void SetUp() override
    {
        ScoutingScreenTest::SetUp();
        match.trackTrajectories = true;
    }
    // Searched afresh on each call, so the result is null before the window exists and again once
    // the sheet is gone. The search starts at the window, which lets it find a sheet that outlives
    // the screen.
    TrajectorySheet* sheet() const { return window ? window->findChild<TrajectorySheet*>() : nullptr; }
    // Draws one arrow across the court and confirms it.
    void drawAndConfirm()
    {
        ASSERT_NE(sheet(), nullptr);
        QWidget* court = sheet()->findChild<QWidget*>(QStringLiteral("trajectory-court"));
        ASSERT_NE(court, nullptr);
        // Multiplying before dividing keeps the integer arithmetic from truncating 4 / 10 to 0. On
        // a 400 x 800 court the arrow runs from (160, 640) to (240, 240), that is, upwards.
        const QPoint from(court->width() * 4 / 10, court->height() * 8 / 10);
        const QPoint to(court->width() * 6 / 10, court->height() * 3 / 10);
        QTest::mousePress(court, Qt::LeftButton, {}, from);
        QTest::mouseMove(court, (from + to) / 2);
        QTest::mouseMove(court, to);
        QTest::mouseRelease(court, Qt::LeftButton, {}, to);
        auto* confirm = sheet()->findChild<QPushButton*>(QStringLiteral("trajectory-confirm"));
        ASSERT_TRUE(confirm && confirm->isEnabled());
        QTest::mouseClick(confirm, Qt::LeftButton);
        uitest::processEvents();
    }
    void dismiss()
    {
        ASSERT_NE(sheet(), nullptr);
        sheet()->reject();
        uitest::processEvents();
    }
};

TEST_F(ScoutingTrajectoryTest, AnAttackGetsThePathDrawnAfterItsRating)
{
    open();
    click(chip(2));
    click(skillChip(Skill::attack));
    EXPECT_EQ(sheet(), nullptr) << "rating first: nothing to draw yet";
    click(rating(Skill::attack, Evaluation::perfect));
    uitest::processEvents();
    ASSERT_NE(sheet(), nullptr);
    EXPECT_TRUE(screen->recording()) << "waiting for the drawing";
    EXPECT_EQ(match.allActions.size(), 1u) << "the action is in the match already";
    EXPECT_EQ(stored().allActions.size(), 0u) << "and saved only after the drawing";

    drawAndConfirm();
    EXPECT_FALSE(screen->recording());
    const Match row = stored();
    ASSERT_EQ(row.allActions.size(), 1u);
    ASSERT_TRUE(row.allActions[0]->trajectory.has_value());
    // Widget y grows downwards and the arrow was drawn from 80 to 30 percent of the height, so its
    // end must have the smaller y.
    EXPECT_LT(row.allActions[0]->trajectory->ey, row.allActions[0]->trajectory->sy);
    // The notice shows the shirt number, 5, not the 2 that was passed to chip().
    EXPECT_EQ(notice()->text, QStringLiteral("5 - ATTACK #"));
}

TEST_F(ScoutingTrajectoryTest, ASheetClosedWithoutDrawingRecordsNoPathAndOtherSkillsNeverAsk)
{
    open();
    record(2, Skill::serve, Evaluation::error);
    dismiss();
    clock().advanceSeconds(1);
    record(2, Skill::reception, Evaluation::plus);
    EXPECT_EQ(sheet(), nullptr) << "a reception has no path";
    const Match row = stored();
    ASSERT_EQ(row.allActions.size(), 2u);
    // Covers both the serve whose sheet was dismissed and the reception that never had one; a
    // single filled field fails the check.
    for (const auto& a : row.allActions) {
        EXPECT_FALSE(a->trajectory || a->trajectory2 || a->serveType || a->netTouch);
    }
}

TEST_F(ScoutingTrajectoryTest, TrajectoryFirstDrawsOnTheSkillAndTheRatingDoesNotAskAgain)
{
    open();
    screen->setTrajectoryFirst(true);
    click(chip(2));
    click(skillChip(Skill::attack));
    uitest::processEvents();
    drawAndConfirm();
    // The optional tells whether the sheet was answered, not whether something was drawn: it is
    // also filled after a dismissal. That is how the rating knows not to ask a second time.
    ASSERT_TRUE(screen->pendingTrajectory().has_value());
    click(rating(Skill::attack, Evaluation::plus));
    uitest::processEvents();
    EXPECT_EQ(sheet(), nullptr);
    ASSERT_EQ(stored().allActions.size(), 1u);
    EXPECT_TRUE(stored().allActions[0]->trajectory.has_value());
    EXPECT_FALSE(screen->pendingTrajectory().has_value());

    // Closed without drawing: the empty result waits, and the rating records no path.
    clock().advanceSeconds(1);
    // No chip is clicked here, as the player stays selected after the first touch is recorded.
    click(skillChip(Skill::attack));
    uitest::processEvents();
    dismiss();
    ASSERT_TRUE(screen->pendingTrajectory().has_value());
    click(rating(Skill::attack, Evaluation::error));
    uitest::processEvents();
    EXPECT_EQ(sheet(), nullptr);
    ASSERT_EQ(stored().allActions.size(), 2u);
    EXPECT_FALSE(stored().allActions[1]->trajectory.has_value());

    // Changing the skill or the switch drops what was drawn.
    click(skillChip(Skill::serve));
    uitest::processEvents();
    drawAndConfirm();
    ASSERT_TRUE(screen->pendingTrajectory().has_value());
    click(skillChip(Skill::reception));
    EXPECT_FALSE(screen->pendingTrajectory().has_value());
}

TEST_F(ScoutingTrajectoryTest, WithTheMatrixTheSheetOpensAfterEachServeOrAttackCell)
{
    open();
    // Trajectory-first is switched on deliberately: a matrix cell gives skill and rating in one
    // click, so the sheet still comes after it and the switch's button is hidden.
    screen->setTrajectoryFirst(true);
    screen->setMatrixInput(true);
    EXPECT_FALSE(find<QToolButton>(QStringLiteral("trajectoryFirstButton"))->isVisible());
    click(chip(1));
    click(cell(Skill::serve, Evaluation::perfect));
    uitest::processEvents();
    ASSERT_NE(sheet(), nullptr);
    drawAndConfirm();
    ASSERT_EQ(stored().allActions.size(), 1u);
    EXPECT_TRUE(stored().allActions[0]->trajectory.has_value());
}

TEST_F(ScoutingTrajectoryTest, TheScreenClosedWhileDrawingKeepsTheActionUnsaved)
{
    open();
    click(chip(2));
    click(skillChip(Skill::attack));
    click(rating(Skill::attack, Evaluation::minus));
    uitest::processEvents();
    // This local hides the fixture's open() for the rest of the test. Being a QPointer, it would
    // turn null if the sheet were destroyed.
    QPointer<TrajectorySheet> open = sheet();
    ASSERT_NE(open, nullptr);
    delete screen;
    // Cleared so that the fixture is not left with a pointer to the deleted screen;
    // drawAndConfirm() needs only the window.
    screen = nullptr;
    drawAndConfirm();
    ASSERT_EQ(match.allActions.size(), 1u);
    EXPECT_TRUE(match.allActions[0]->trajectory.has_value()) << "the drawing is copied onto the action";
    EXPECT_EQ(stored().allActions.size(), 0u) << "but nothing is saved by the closed screen";
}

}  // namespace
