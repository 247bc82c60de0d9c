/*
 * Drives the trajectory sheet with synthetic mouse, key and touch events and checks its state, its
 * hints and the result it hands to its callback. Points are named as fractions of the upright
 * court drawing; the fixture turns them into court pixels with a layout fitted to the live
 * widgets, and turns pixels back into fractions for the expected values. Results arrive through a
 * callback that appends to a vector, so a test can tell one delivery from none or two. Fractions
 * have to be worked out while the sheet is still open, because the conversion reads the live
 * court.
 */
#include "features/scouting/TrajectorySheet.h"

#include "l10n/AppLocale.h"
#include "l10n/DomainLabels.h"
#include "logic/court/TrajectoryCourtLayout.h"
#include "platform/PreferenceStore.h"
#include "support/TestEnvironment.h"
#include "support/UiTestHelper.h"

#include <QFrame>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QPointingDevice>
#include <QTest>
#include <QTouchEvent>
#include <memory>

namespace {

// Owns the window, watches the sheet and collects results. The accessors look widgets up by object
// name in the current sheet, so they need a sheet that is still open.
class TrajectorySheetTest : public VkTest {
protected:
    // Deletes the sheet while the window and results_ still exist. Deleting an open sheet delivers
    // an empty result, and that callback writes to results_.
    void TearDown() override
    {
        if (sheet_)
            delete sheet_.data();
        host_.reset();
        // Runs work queued by the destroyed widgets before the base class takes its environment
        // down.
        uitest::processEvents();
        VkTest::TearDown();
    }

    // Opens a sheet over a window of the given size, as the scouting screen will.
    TrajectorySheet* open(Skill skill, std::optional<Evaluation> evaluation = std::nullopt, QSize window = {400, 860})
    {
        // Has to come before results_ is cleared: an open sheet reports an empty result when
        // deleted, and that entry would otherwise count towards the next sheet.
        if (sheet_)
            delete sheet_.data();
        host_ = std::make_unique<QWidget>();
        host_->resize(window);
        host_->show();
        results_.clear();
        // The window is both the parent and the receiver of the callback, so a result is delivered
        // as long as host_ lives.
        sheet_ = TrajectorySheet::showSheet(host_.get(), QStringLiteral("7"), skill, evaluation, host_.get(),
                                            [this](const TrajectoryResult& result) { results_.push_back(result); });
        // Lets the layout settle, since the court's size is read for each conversion between
        // fractions and pixels.
        uitest::processEvents();
        return sheet_;
    }

    QWidget* court() const { return sheet_->findChild<QWidget*>(QStringLiteral("trajectory-court")); }
    // Gives null when no such button was created, which the tests tell apart from a button that
    // exists but is hidden.
    QPushButton* button(const QString& key) const { return sheet_->findChild<QPushButton*>(key); }
    QWidget* lens() const { return sheet_->findChild<QWidget*>(QStringLiteral("trajectory-lens")); }
    // Goes through QRectF because QRect::center() works on whole pixels: for a lens 84 wide at x =
    // 100 it gives 141, while this gives 142. The position is relative to the lens's parent, so
    // comparing it with court pixels relies on both having the same origin.
    QPointF lensCentre() const { return QRectF(lens()->geometry()).center(); }
    QString hint() const
    {
        // Read from the tooltip, so the hint checks say nothing about the text the label paints.
        return sheet_->findChild<QLabel*>(QStringLiteral("trajectory-hint"))->toolTip();
    }
    const AppLocalizations& texts() const { return AppLocale::texts(); }

    // Fitted anew on each call, so it follows a reopened or resized sheet. The court's size gives
    // the space, but the width passed for choosing the orientation is that of the whole sheet.
    TrajectoryCourtLayout courtLayout() const
    {
        return TrajectoryCourtLayout::fit(QSizeF(court()->size()), sheet_->width());
    }
    QSizeF drawingSize() const { return courtLayout().drawingSize(); }
    // A point of the upright drawing, given as fractions, in the court widget's pixels.
    QPoint at(double x, double y) const
    {
        // Rounds to a whole pixel, so a fraction does not survive the trip exactly. In an unscaled
        // upright drawing 300 pixels wide at offset 0, x = 0.334 is 100.2, becomes pixel 100 and
        // reads back as 0.3333. Expected values are therefore built as fractionOf(at(x, y)).
        return courtLayout().toSpace(QPointF(x * drawingSize().width(), y * drawingSize().height())).toPoint();
    }
    // The inverse of at(): takes the pixel back to the upright drawing, in either orientation, and
    // divides by the drawing's size.
    QPointF fractionOf(QPoint widgetPoint) const
    {
        const QPointF drawing = courtLayout().toDrawing(QPointF(widgetPoint));
        return QPointF(drawing.x() / drawingSize().width(), drawing.y() / drawingSize().height());
    }

    // Press, move and release are separate helpers so that a test can look at the sheet in the
    // middle of a gesture.
    void press(QPoint p) { QTest::mousePress(court(), Qt::LeftButton, {}, p); }
    void moveTo(QPoint p) { QTest::mouseMove(court(), p); }
    void release(QPoint p) { QTest::mouseRelease(court(), Qt::LeftButton, {}, p); }
    void tap(QPoint p)
    {
        press(p);
        release(p);
    }
    // Moves through the midpoint before the end, so the sheet sees the pointer travel. The two
    // points must lie more than 10 pixels apart, or the gesture counts as a tap.
    void drag(QPoint from, QPoint to)
    {
        press(from);
        moveTo((from + to) / 2);
        moveTo(to);
        release(to);
    }
    // A failed assertion here leaves only this helper; the calling test carries on. Checking
    // visibility first keeps a test from pressing a button the user could not reach.
    void click(const QString& key)
    {
        QPushButton* target = button(key);
        ASSERT_NE(target, nullptr) << key.toStdString();
        ASSERT_TRUE(target->isVisible()) << key.toStdString();
        QTest::mouseClick(target, Qt::LeftButton);
    }
    // Saves and returns the one result. It uses EXPECT because gtest's ASSERT macros need a
    // function returning void, and falls back to an empty result so that the caller's check of the
    // trajectory fails instead of reading an empty vector.
    TrajectoryResult confirm()
    {
        EXPECT_TRUE(button(QStringLiteral("trajectory-confirm"))->isEnabled());
        click(QStringLiteral("trajectory-confirm"));
        uitest::processEvents();
        EXPECT_EQ(results_.size(), 1u);
        return results_.empty() ? TrajectoryResult{} : results_.front();
    }

    // The default tolerance leaves room for floating-point error alone; comparisons between two
    // differently sized courts pass a wider one.
    static void expectNear(const Trajectory& t, QPointF start, QPointF end, double tolerance = 1e-9)
    {
        EXPECT_NEAR(t.sx, start.x(), tolerance);
        EXPECT_NEAR(t.sy, start.y(), tolerance);
        EXPECT_NEAR(t.ex, end.x(), tolerance);
        EXPECT_NEAR(t.ey, end.y(), tolerance);
    }

    std::unique_ptr<QWidget> host_;
    // Turns null by itself when the sheet is destroyed, which is how the tests see that a
    // dismissal really removed it.
    QPointer<TrajectorySheet> sheet_;
    // Declared last and so destroyed first. The sheet must be gone by then, which TearDown sees
    // to, because its callback appends here.
    std::vector<TrajectoryResult> results_;
};

} // namespace

TEST_F(TrajectorySheetTest, OpensEmptyWithTitleChipsAndDisabledConfirm)
{
    // The language is fixed because some texts below are compared with English literals.
    AppLocale::adopt(QStringLiteral("en"));
    open(Skill::serve, Evaluation::plus);
    // The rating goes into the title with its own leading space, so that a title without a rating
    // has no trailing blank.
    EXPECT_EQ(sheet_->findChild<QLabel*>(QStringLiteral("trajectory-title"))->text(),
              texts().scoutTrajTitle(QStringLiteral("7"), QStringLiteral(" +")));
    EXPECT_EQ(texts().scoutTrajTitle(QStringLiteral("7"), QStringLiteral(" +")), QStringLiteral("Trajectory · 7 +"));
    EXPECT_EQ(button(QStringLiteral("trajectory-skip"))->text(), texts().commonSkip().toUpper());
    EXPECT_EQ(button(QStringLiteral("trajectory-confirm"))->text(), QStringLiteral("SAVE"));
    EXPECT_FALSE(button(QStringLiteral("trajectory-confirm"))->isEnabled());
    EXPECT_EQ(hint(), texts().scoutTrajHintDraw());
    EXPECT_FALSE(button(QStringLiteral("trajectory-lens-toggle"))->isChecked());

    // A serve offers the four serve types in order and only the net touch.
    const std::vector<QString> keys = {"trajectory-serve-type-floatJump", "trajectory-serve-type-jumpSpin",
                                       "trajectory-serve-type-floatGround", "trajectory-serve-type-underhand"};
    // Pairs each key with the entry of kAllServeTypes at the same index, so the two lists must
    // keep the same order.
    for (size_t i = 0; i < keys.size(); ++i) {
        QPushButton* chip = button(keys[i]);
        ASSERT_NE(chip, nullptr);
        EXPECT_TRUE(chip->isVisible());
        EXPECT_EQ(chip->text(), DomainLabels::serveType(texts(), kAllServeTypes[i]));
        EXPECT_FALSE(chip->isChecked());
    }
    // The block touch is not created at all for a serve, whereas the segment chips exist and stay
    // hidden until a touch is chosen.
    EXPECT_EQ(button(QStringLiteral("trajectory-touch-block")), nullptr);
    EXPECT_TRUE(button(QStringLiteral("trajectory-touch-net"))->isVisible());
    EXPECT_FALSE(button(QStringLiteral("trajectory-segment-first"))->isVisible());

    // Without a rating the title has no suffix; an attack has the block touch too.
    open(Skill::attack);
    EXPECT_EQ(sheet_->findChild<QLabel*>(QStringLiteral("trajectory-title"))->text(), QStringLiteral("Trajectory · 7"));
    EXPECT_EQ(button(QStringLiteral("trajectory-serve-type-floatJump")), nullptr);
    EXPECT_TRUE(button(QStringLiteral("trajectory-touch-block"))->isVisible());
}

// The distance is measured in a straight line from the press point. A move of (6, 8) is sqrt(36 +
// 64) = 10 and still a tap; (7, 8) is sqrt(113), about 10.6, and becomes a drag.
TEST_F(TrajectorySheetTest, MoveOfTenPixelsIsATapAndMoreIsADrag)
{
    open(Skill::attack, Evaluation::perfect);
    const QPoint down = at(0.3, 0.7);

    press(down);
    moveTo(down + QPoint(6, 8));  // 10 pixels
    release(down + QPoint(6, 8));
    EXPECT_EQ(hint(), texts().scoutTrajHintEnd());
    EXPECT_FALSE(button(QStringLiteral("trajectory-confirm"))->isEnabled());
    ASSERT_TRUE(sheet_->state().start());
    EXPECT_EQ(*sheet_->state().start(), fractionOf(down));  // the press point, not the lift

    // Removes the start point left by the tap, so that the drag begins on an empty court.
    click(QStringLiteral("trajectory-clear"));
    press(down);
    moveTo(down + QPoint(7, 8));  // a little more than 10 pixels
    moveTo(at(0.6, 0.2));
    release(at(0.6, 0.2));
    EXPECT_EQ(hint(), texts().scoutTrajHintRedo());
    // Worked out before confirm(), since fractionOf() needs the court of an open sheet.
    const QPointF start = fractionOf(down);
    const QPointF end = fractionOf(at(0.6, 0.2));
    const TrajectoryResult result = confirm();
    ASSERT_TRUE(result.trajectory);
    expectNear(*result.trajectory, start, end);
    EXPECT_FALSE(result.trajectory2);
    EXPECT_FALSE(result.netTouch);
}

// With an arrow complete, the next tap becomes a new start and drops the old end. Saving stays
// disabled until a fourth tap supplies the end.
TEST_F(TrajectorySheetTest, TwoTapsDrawAndAThirdStartsANewArrow)
{
    open(Skill::serve);
    tap(at(0.5, 0.97));
    tap(at(0.2, 0.1));
    EXPECT_TRUE(button(QStringLiteral("trajectory-confirm"))->isEnabled());
    EXPECT_EQ(hint(), texts().scoutTrajHintRedo());

    tap(at(0.8, 0.95));
    EXPECT_FALSE(button(QStringLiteral("trajectory-confirm"))->isEnabled());
    EXPECT_EQ(hint(), texts().scoutTrajHintEnd());
    EXPECT_FALSE(sheet_->state().end());
    tap(at(0.7, 0.3));
    const QPointF start = fractionOf(at(0.8, 0.95));
    const QPointF end = fractionOf(at(0.7, 0.3));
    const TrajectoryResult result = confirm();
    ASSERT_TRUE(result.trajectory);
    expectNear(*result.trajectory, start, end);
}

// A drag brings its own start and end, so the pending start at (0.1, 0.1) is replaced and the
// arrow begins at (0.4, 0.6).
TEST_F(TrajectorySheetTest, DragAfterASingleTapDrawsTheDrag)
{
    open(Skill::attack);
    tap(at(0.1, 0.1));
    drag(at(0.4, 0.6), at(0.7, 0.2));
    const QPointF start = fractionOf(at(0.4, 0.6));
    const QPointF end = fractionOf(at(0.7, 0.2));
    const TrajectoryResult result = confirm();
    ASSERT_TRUE(result.trajectory);
    expectNear(*result.trajectory, start, end);
}

TEST_F(TrajectorySheetTest, DragBeyondTheCourtIsClampedToItsEdge)
{
    open(Skill::attack);
    const QPoint start = at(0.5, 0.5);
    press(start);
    // Passes the 10-pixel limit inside the court, so the gesture is already a drag when it leaves.
    moveTo(start + QPoint(30, 0));
    moveTo(QPoint(-400, 3000));  // far outside, even outside the sheet
    release(QPoint(-400, 3000));
    TrajectoryResult result = confirm();
    ASSERT_TRUE(result.trajectory);
    // Compared exactly, because clamping gives the edge value itself: far left becomes x = 0 and
    // far below becomes y = 1.
    EXPECT_EQ(result.trajectory->ex, 0.0);
    EXPECT_EQ(result.trajectory->ey, 1.0);

    // A press in the space around the court box draws nothing.
    open(Skill::attack);
    // Read after reopening, as the layout belongs to the new sheet's court.
    const QRectF box = courtLayout().box;
    // In the widest margin the court leaves around its box.
    const QSizeF area = court()->size();
    // Picks the left or the bottom margin, whichever is wider, because the other may be empty.
    // With 20 pixels on the left and 5 below, the point is 2 pixels from the left edge at half
    // height; with 0 and 30 it is 2 pixels above the bottom edge at half width.
    const QPoint around = box.left() >= area.height() - box.bottom()
        ? QPoint(2, court()->height() / 2)
        : QPoint(court()->width() / 2, court()->height() - 2);
    ASSERT_FALSE(box.contains(QPointF(around)));
    tap(around);
    EXPECT_FALSE(sheet_->state().start());
}

// Follows the second flight through the touch chips: a touch makes it available, changing the kind
// of touch keeps it, and switching the touch off deletes it while the main flight stays.
TEST_F(TrajectorySheetTest, SecondSegmentIsDrawnAfterATouchAndDroppedWithIt)
{
    AppLocale::adopt(QStringLiteral("en"));
    open(Skill::attack, Evaluation::minus);
    drag(at(0.2, 0.8), at(0.5, 0.5));
    const QPointF mainStart = fractionOf(at(0.2, 0.8));
    const QPointF mainEnd = fractionOf(at(0.5, 0.5));

    click(QStringLiteral("trajectory-touch-block"));
    QPushButton* first = button(QStringLiteral("trajectory-segment-first"));
    QPushButton* second = button(QStringLiteral("trajectory-segment-second"));
    EXPECT_TRUE(button(QStringLiteral("trajectory-touch-block"))->isChecked());
    EXPECT_TRUE(first->isVisible() && second->isVisible());
    EXPECT_EQ(first->text(), texts().scoutTrajAttackChip());
    EXPECT_EQ(second->text(), texts().scoutTrajAfterBlockChip());
    EXPECT_TRUE(first->isChecked());
    EXPECT_FALSE(second->isChecked());
    // With a touch chosen the hint follows the selected segment, even though the main arrow is
    // already complete.
    EXPECT_EQ(hint(), texts().scoutTrajHintAttackDir());

    click(QStringLiteral("trajectory-segment-second"));
    // Unlike the touch and serve type chips, a segment chip does not switch off on a second click.
    click(QStringLiteral("trajectory-segment-second"));  // stays selected
    EXPECT_TRUE(second->isChecked());
    EXPECT_FALSE(first->isChecked());
    EXPECT_EQ(hint(), texts().scoutTrajHintAfterBlock());
    drag(at(0.5, 0.5), at(0.9, 0.9));
    // The drag went to the second flight because that segment was selected, so the main one keeps
    // both its points.
    EXPECT_EQ(sheet_->state().start(), mainStart);  // main flight untouched
    EXPECT_EQ(sheet_->state().end(), mainEnd);

    // Switching to the net keeps the second flight.
    click(QStringLiteral("trajectory-touch-net"));
    EXPECT_TRUE(button(QStringLiteral("trajectory-touch-net"))->isChecked());
    EXPECT_FALSE(button(QStringLiteral("trajectory-touch-block"))->isChecked());
    EXPECT_EQ(second->text(), texts().scoutTrajAfterNetChip());
    EXPECT_TRUE(sheet_->state().secondEnd());

    // Deselecting the touch discards it.
    click(QStringLiteral("trajectory-touch-net"));
    // Uses the pointers taken earlier, so the chips must be hidden and not deleted when the touch
    // goes away.
    EXPECT_FALSE(first->isVisible() || second->isVisible());
    EXPECT_FALSE(sheet_->state().secondStart());
    click(QStringLiteral("trajectory-touch-block"));
    click(QStringLiteral("trajectory-segment-second"));
    drag(at(0.5, 0.5), at(0.1, 0.95));
    const QPointF secondStart = fractionOf(at(0.5, 0.5));
    const QPointF secondEnd = fractionOf(at(0.1, 0.95));
    // Goes back to the first segment before saving, to show that the result holds both flights
    // whichever one is selected.
    click(QStringLiteral("trajectory-segment-first"));
    EXPECT_EQ(hint(), texts().scoutTrajHintAttackDir());

    const TrajectoryResult result = confirm();
    ASSERT_TRUE(result.trajectory && result.trajectory2);
    expectNear(*result.trajectory, mainStart, mainEnd);
    expectNear(*result.trajectory2, secondStart, secondEnd);
    // A second flight alone does not mean a net touch; the touch chosen last was the block.
    EXPECT_FALSE(result.netTouch);
}

// The second flight is optional: with a touch chosen and only the main arrow drawn, saving works
// and the touch is still reported.
TEST_F(TrajectorySheetTest, NetTouchOnAServeWithoutSecondFlight)
{
    AppLocale::adopt(QStringLiteral("it"));
    open(Skill::serve, Evaluation::error);
    click(QStringLiteral("trajectory-touch-net"));
    // For a serve the first segment is labelled with the skill's name, while an attack has a text
    // of its own.
    EXPECT_EQ(button(QStringLiteral("trajectory-segment-first"))->text(), DomainLabels::skill(texts(), Skill::serve));
    drag(at(0.5, 0.98), at(0.5, 0.52));
    // Chosen after drawing, to show that picking a serve type leaves the finished arrow alone.
    click(QStringLiteral("trajectory-serve-type-jumpSpin"));
    const TrajectoryResult result = confirm();
    EXPECT_TRUE(result.trajectory);
    EXPECT_FALSE(result.trajectory2);
    EXPECT_TRUE(result.netTouch);
    EXPECT_EQ(result.serveType, ServeType::jumpSpin);
}

// The chips exclude one another, and a second click on the chosen one leaves none. Skipping drops
// the drawn arrow and the net touch but still returns the serve type.
TEST_F(TrajectorySheetTest, ServeTypeChipsChooseOneAndSkipReturnsOnlyIt)
{
    open(Skill::serve);
    click(QStringLiteral("trajectory-serve-type-floatJump"));
    click(QStringLiteral("trajectory-serve-type-underhand"));
    EXPECT_FALSE(button(QStringLiteral("trajectory-serve-type-floatJump"))->isChecked());
    EXPECT_TRUE(button(QStringLiteral("trajectory-serve-type-underhand"))->isChecked());
    click(QStringLiteral("trajectory-serve-type-underhand"));
    EXPECT_FALSE(button(QStringLiteral("trajectory-serve-type-underhand"))->isChecked());
    click(QStringLiteral("trajectory-serve-type-floatGround"));
    click(QStringLiteral("trajectory-touch-net"));
    drag(at(0.5, 0.98), at(0.5, 0.2));

    click(QStringLiteral("trajectory-skip"));
    uitest::processEvents();
    ASSERT_EQ(results_.size(), 1u);
    // Compares the whole result, so a leftover trajectory or net touch would fail as well as a
    // wrong serve type.
    TrajectoryResult expected;
    expected.serveType = ServeType::floatGround;
    EXPECT_EQ(results_.front(), expected);
    EXPECT_TRUE(sheet_.isNull());  // closed and gone
}

// Clearing removes both flights and selects the first segment again, but leaves the choices made
// with chips as they were.
TEST_F(TrajectorySheetTest, ClearKeepsTouchAndServeType)
{
    open(Skill::serve);
    click(QStringLiteral("trajectory-serve-type-jumpSpin"));
    click(QStringLiteral("trajectory-touch-net"));
    drag(at(0.5, 0.98), at(0.5, 0.52));
    click(QStringLiteral("trajectory-segment-second"));
    drag(at(0.5, 0.52), at(0.2, 0.4));
    click(QStringLiteral("trajectory-clear"));
    EXPECT_FALSE(button(QStringLiteral("trajectory-confirm"))->isEnabled());
    EXPECT_TRUE(button(QStringLiteral("trajectory-segment-first"))->isChecked());
    EXPECT_TRUE(button(QStringLiteral("trajectory-touch-net"))->isChecked());
    EXPECT_TRUE(button(QStringLiteral("trajectory-serve-type-jumpSpin"))->isChecked());
    EXPECT_FALSE(sheet_->state().secondStart());
}

// Leaving the sheet without saving or skipping reports an empty result, so the serve type is lost
// here, whereas skipping keeps it.
TEST_F(TrajectorySheetTest, EveryDismissalGivesTheEmptyResultOnce)
{
    struct Case {
        const char* name;
        std::function<void()> dismiss;
    };
    // The actions capture the fixture and read sheet_ when run, because each round opens a new
    // sheet. The backdrop click at (200, 10) relies on the panel leaving the top of the window
    // free.
    const std::vector<Case> cases = {
        {"escape", [this] { QTest::keyClick(sheet_, Qt::Key_Escape); }},
        {"alt+left", [this] { QTest::keyClick(sheet_, Qt::Key_Left, Qt::AltModifier); }},
        {"backdrop", [this] { QTest::mouseClick(sheet_, Qt::LeftButton, {}, QPoint(200, 10)); }},
        {"mouse back button", [this] {
             // Taken before the press, since the court is gone once the press has closed the
             // sheet.
             const QPoint global = court()->mapToGlobal(at(0.5, 0.5));
             QTest::mousePress(court(), Qt::BackButton, {}, at(0.5, 0.5));
             // The sheet is closed by the press; the release lands on the window below.
             QTest::mouseRelease(host_.get(), Qt::BackButton, {}, host_->mapFromGlobal(global));
         }},
        {"window closed", [this] { sheet_->close(); }},
        {"destroyed", [this] { delete sheet_.data(); }},
    };
    for (const auto& c : cases) {
        open(Skill::serve);
        // A serve type and an arrow are entered first, so an empty result proves that they were
        // discarded.
        click(QStringLiteral("trajectory-serve-type-jumpSpin"));
        drag(at(0.5, 0.98), at(0.5, 0.2));
        c.dismiss();
        uitest::processEvents();
        // Exactly one result: closing and the destruction that follows must not both report.
        ASSERT_EQ(results_.size(), 1u) << c.name;
        EXPECT_TRUE(results_.front().isEmpty()) << c.name;
        EXPECT_TRUE(sheet_.isNull()) << c.name;
    }

    // A press on the sheet itself (not the backdrop) does not dismiss it.
    open(Skill::serve);
    QTest::mouseClick(sheet_->panel(), Qt::LeftButton, {},
                      QPoint(5, 40));
    uitest::processEvents();
    EXPECT_TRUE(results_.empty());
    EXPECT_FALSE(sheet_.isNull());
}

// Builds its own window instead of calling open(), which makes the window the receiver; here the
// receiver has to die while the sheet is still showing. The sheet still closes, but the callback
// is dropped.
TEST_F(TrajectorySheetTest, ResultNeverReachesAReceiverThatIsGone)
{
    host_ = std::make_unique<QWidget>();
    host_->resize(400, 860);
    host_->show();
    auto receiver = std::make_unique<QObject>();
    int calls = 0;
    QPointer<TrajectorySheet> sheet = TrajectorySheet::showSheet(host_.get(), QStringLiteral("9"), Skill::attack,
                                                                 std::nullopt, receiver.get(),
                                                                 [&calls](const TrajectoryResult&) { ++calls; });
    receiver.reset();
    QTest::keyClick(sheet, Qt::Key_Escape);
    uitest::processEvents();
    EXPECT_EQ(calls, 0);
    EXPECT_TRUE(sheet.isNull());
}

TEST_F(TrajectorySheetTest, LensFloatsAboveTheFingerOrBelowNearTheTop)
{
    open(Skill::attack);
    ASSERT_FALSE(prefs().getBool(TrajectorySheet::kLensPreference));
    click(QStringLiteral("trajectory-lens-toggle"));
    EXPECT_TRUE(button(QStringLiteral("trajectory-lens-toggle"))->isChecked());
    // The choice is stored at the click, not when the sheet closes.
    EXPECT_EQ(prefs().getBool(TrajectorySheet::kLensPreference), true);
    EXPECT_EQ(hint(), texts().scoutTrajHintLensStart());
    EXPECT_FALSE(lens()->isVisible());

    const QPointF drawingTop = courtLayout().toSpace(QPointF(0, 0));
    // 200 pixels below the top of the drawing is beyond the 160-pixel limit, so the lens has room
    // above the finger.
    const QPoint low = courtLayout().toSpace(QPointF(drawingSize().width() / 2, 200)).toPoint();
    press(low);
    ASSERT_TRUE(lens()->isVisible());
    EXPECT_EQ(lens()->size(), QSize(84, 84));
    EXPECT_NEAR(lensCentre().x(), low.x(), 1);
    // The lens is 84 pixels high, so with its centre 76 above the finger its lower edge ends 76 -
    // 42 = 34 pixels above it. The tolerance of 1 covers rounding to whole pixels.
    EXPECT_NEAR(lensCentre().y(), low.y() - 76, 1);
    EXPECT_FALSE(sheet_->state().start());

    // Sliding near the top edge (less than 160 pixels) puts the lens below the finger.
    const QPoint high(low.x(), int(drawingTop.y()) + 100);
    moveTo(high);
    EXPECT_NEAR(lensCentre().y(), high.y() + 76, 1);
    EXPECT_FALSE(sheet_->state().start());  // aiming only
    release(high);
    EXPECT_FALSE(lens()->isVisible());
    // With the lens the point is set where the finger lifts, not where it pressed, so the start is
    // at high and not at low.
    ASSERT_TRUE(sheet_->state().start());
    const QPointF start = fractionOf(high);
    EXPECT_EQ(*sheet_->state().start(), start);
    EXPECT_EQ(hint(), texts().scoutTrajHintLensEnd());

    // A near side edge keeps the lens centre 34 pixels in.
    const QPoint side = courtLayout().toSpace(QPointF(3, 400)).toPoint();
    press(side);
    EXPECT_NEAR(lensCentre().x(), courtLayout().toSpace(QPointF(34, 0)).x(), 1);
    release(side);
    const QPointF end = fractionOf(side);
    const TrajectoryResult result = confirm();
    ASSERT_TRUE(result.trajectory);
    expectNear(*result.trajectory, start, end);
}

TEST_F(TrajectorySheetTest, LensChoiceIsRememberedAndSurvivesAFailedWrite)
{
    // Stored before opening, so that the new sheet starts with the lens on.
    prefs().setBool(TrajectorySheet::kLensPreference, true);
    open(Skill::serve);
    EXPECT_TRUE(button(QStringLiteral("trajectory-lens-toggle"))->isChecked());
    EXPECT_EQ(hint(), texts().scoutTrajHintLensStart());

    prefs().setFailWrites(true);
    // The store refuses the write, yet the lens goes off for this sheet; the stored value checked
    // below is still the earlier true.
    click(QStringLiteral("trajectory-lens-toggle"));
    EXPECT_FALSE(button(QStringLiteral("trajectory-lens-toggle"))->isChecked());
    EXPECT_EQ(hint(), texts().scoutTrajHintDraw());
    drag(at(0.5, 0.9), at(0.5, 0.3));  // draws without the lens
    EXPECT_TRUE(button(QStringLiteral("trajectory-confirm"))->isEnabled());
    EXPECT_EQ(prefs().getBool(TrajectorySheet::kLensPreference), true);
    prefs().setFailWrites(false);

    // A value of the wrong type reads as off.
    prefs().setString(TrajectorySheet::kLensPreference, QStringLiteral("yes"));
    open(Skill::serve);
    EXPECT_FALSE(button(QStringLiteral("trajectory-lens-toggle"))->isChecked());
}

TEST_F(TrajectorySheetTest, LandscapeStoresTheSameCoordinatesAsPortrait)
{
    // Drag from the serve line towards the far court, then a tap pair, on either layout.
    auto drawOn = [this](QSize window) {
        open(Skill::serve, std::nullopt, window);
        drag(at(0.25, 0.95), at(0.6, 0.15));
        return confirm();
    };
    const TrajectoryResult portrait = drawOn(QSize(400, 860));
    ASSERT_TRUE(portrait.trajectory);

    open(Skill::serve, std::nullopt, QSize(1000, 640));
    // Kept as a copy, since the box is still needed for the tolerance after the sheet has been
    // confirmed.
    const TrajectoryCourtLayout layout = courtLayout();
    ASSERT_TRUE(layout.landscape);
    // The drawing is turned clockwise: its far end (y = 0) is on the right and its
    // left side (x = 0) at the top of the box.
    const QRectF box = layout.box;
    // Spells out the rotation by hand instead of using toSpace(), so the test does not lean on the
    // mapping it checks. In a box at (100, 50) sized 600 by 300, (0.25, 0.95) lands at x = 100 +
    // 0.05 * 600 = 130 and y = 50 + 0.25 * 300 = 125.
    auto screen = [&box](double x, double y) {
        return QPoint(int(std::lround(box.left() + (1 - y) * box.width())),
                      int(std::lround(box.top() + x * box.height())));
    };
    drag(screen(0.25, 0.95), screen(0.6, 0.15));
    const TrajectoryResult landscape = confirm();
    ASSERT_TRUE(landscape.trajectory);
    // Pixels are whole numbers on both sheets: the fractions agree to a pixel.
    const double pixel = 1.0 / std::min(box.width(), box.height());
    expectNear(*landscape.trajectory, QPointF(portrait.trajectory->sx, portrait.trajectory->sy),
               QPointF(portrait.trajectory->ex, portrait.trajectory->ey), 2 * pixel);
    // Also checked against the intended fractions, so both orientations being wrong in the same
    // way would not pass.
    expectNear(*landscape.trajectory, QPointF(0.25, 0.95), QPointF(0.6, 0.15), 2 * pixel);

    // The window alone makes it landscape from 720 pixels wide.
    open(Skill::serve, std::nullopt, QSize(720, 1200));
    // Both windows are much taller than wide, so it is the width reaching 720 that counts here,
    // not the shape.
    EXPECT_TRUE(courtLayout().landscape);
    open(Skill::serve, std::nullopt, QSize(719, 1200));
    EXPECT_FALSE(courtLayout().landscape);
}

TEST_F(TrajectorySheetTest, LensIsTurnedWithTheCourtInLandscape)
{
    prefs().setBool(TrajectorySheet::kLensPreference, true);
    open(Skill::attack, Evaluation::plus, QSize(1000, 640));
    ASSERT_TRUE(courtLayout().landscape);
    const QRectF box = courtLayout().box;
    // On screen the lens sits 76 pixels above the finger, or below it near the top.
    const QPoint finger(int(box.center().x()), int(box.top() + 200));
    press(finger);
    ASSERT_TRUE(lens()->isVisible());
    EXPECT_NEAR(lensCentre().y(), finger.y() - 76, 1);
    EXPECT_NEAR(lensCentre().x(), finger.x(), 1);
    moveTo(QPoint(finger.x(), int(box.top() + 40)));
    // At 40 pixels from the top the lens flips below, with its centre at 40 + 76 = 116 from the
    // top of the box.
    EXPECT_NEAR(lensCentre().y(), box.top() + 40 + 76, 1);
    release(QPoint(finger.x(), int(box.top() + 40)));
    EXPECT_FALSE(lens()->isVisible());
}

TEST_F(TrajectorySheetTest, TouchGesturesDrawAndACancelKeepsTheDrawing)
{
    open(Skill::attack);
    // Static, so the device is created once and outlives the events that refer to it.
    static QPointingDevice* const device = QTest::createTouchDevice();
    // The temporary returned by touchEvent() sends its event when destroyed at the end of the
    // statement, so each line is one event.
    QTest::touchEvent(court(), device).press(0, at(0.2, 0.8));
    QTest::touchEvent(court(), device).move(0, at(0.3, 0.6));
    QTest::touchEvent(court(), device).move(0, at(0.6, 0.3));
    QTest::touchEvent(court(), device).release(0, at(0.6, 0.3));
    ASSERT_TRUE(sheet_->state().end());
    EXPECT_EQ(*sheet_->state().start(), fractionOf(at(0.2, 0.8)));
    EXPECT_EQ(*sheet_->state().end(), fractionOf(at(0.6, 0.3)));

    QTest::touchEvent(court(), device).press(0, at(0.5, 0.5));
    QTest::touchEvent(court(), device).move(0, at(0.5, 0.9));
    QTouchEvent cancel(QEvent::TouchCancel, device);
    QCoreApplication::sendEvent(court(), &cancel);
    // The cancel ends the gesture without a release, but the arrow stays as last drawn, ending at
    // the last move.
    EXPECT_FALSE(sheet_->state().downPosition());
    EXPECT_EQ(*sheet_->state().start(), fractionOf(at(0.5, 0.5)));
    EXPECT_EQ(*sheet_->state().end(), fractionOf(at(0.5, 0.9)));

    // A touch tap pair.
    QTest::touchEvent(court(), device).press(0, at(0.1, 0.1));
    QTest::touchEvent(court(), device).release(0, at(0.1, 0.1));
    QTest::touchEvent(court(), device).press(0, at(0.9, 0.9));
    QTest::touchEvent(court(), device).release(0, at(0.9, 0.9));
    const QPointF start = fractionOf(at(0.1, 0.1));
    const QPointF end = fractionOf(at(0.9, 0.9));
    const TrajectoryResult result = confirm();
    ASSERT_TRUE(result.trajectory);
    expectNear(*result.trajectory, start, end);
}

TEST_F(TrajectorySheetTest, SheetIsDockedAtTheBottomAndAtMost820Wide)
{
    open(Skill::serve, std::nullopt, QSize(1200, 800));
    QWidget* panel = sheet_->panel();
    EXPECT_EQ(sheet_->size(), QSize(1200, 800));
    EXPECT_EQ(panel->width(), 820);
    // The panel is centred: (1200 - 820) / 2 = 190.
    EXPECT_EQ(panel->geometry().left(), 190);
    // QRect::bottom() is the last row inside the rectangle, so a panel touching the lower edge of
    // an 800-pixel window gives 799.
    EXPECT_EQ(panel->geometry().bottom(), 799);

    open(Skill::serve, std::nullopt, QSize(400, 860));
    panel = sheet_->panel();
    EXPECT_EQ(panel->width(), 400);
    // The sheet follows its window.
    host_->resize(500, 900);
    uitest::processEvents();
    EXPECT_EQ(sheet_->size(), QSize(500, 900));
    // The same panel is resized in place; below the 820 limit it takes the whole width.
    EXPECT_EQ(panel->width(), 500);
}
