/*
 * Checks the state behind a drawing sheet on which a flight is drawn by taps, drags or a lens.
 * Presses, moves and lifts are fed in as pixels together with the drawing size, and the tests read
 * back start and end points as fractions from 0 to 1, along with the hint, the colour and the
 * results of confirming or skipping. Taps and drags feed the same points: a drag sets both ends,
 * while a tap sets one and leaves the state awaiting the other. A marked touch adds a second
 * flight, and the selected segment decides which of the two flights a gesture changes. The last
 * tests call the static helpers that turn pixels into fractions and place the lens, with extreme
 * sizes and positions.
 */
#include "logic/court/TrajectorySheetState.h"

#include <cmath>
#include <gtest/gtest.h>
#include <random>

namespace {

// A 9:16 court drawing of 180 by 320 pixels: fractions are easy to read.
const QSizeF kDrawing(180, 320);

// Gives the expected fraction for a pixel, such as (90, 80) to (0.5, 0.25). It does not clamp, so
// use it for points inside the drawing and write the fraction out for points beyond the edges.
// Points are compared with QPointF's own ==, which tolerates rounding, so repeating the division
// here is precise enough.
QPointF frac(double x, double y) { return QPointF(x / kDrawing.width(), y / kDrawing.height()); }

// Presses and lifts, with a move in between when a lift point is given. The default lift point is
// a null QPointF, which is the same value as (0, 0), so a lift at exactly that corner reads as
// none given and the lift happens at the press point.
void tap(TrajectorySheetState& state, QPointF at, QPointF liftAt = {})
{
    state.pointerDown(at);
    if (!liftAt.isNull())
        state.pointerMove(liftAt, kDrawing);
    state.pointerUp(liftAt.isNull() ? at : liftAt, kDrawing);
}

// Moves to the midpoint first, so the drag is already under way before the last move sets the
// final end. Half the distance must exceed 10 pixels for that: from (90, 150) to (90, 200) the
// midpoint is 25 pixels away.
void drag(TrajectorySheetState& state, QPointF from, QPointF to)
{
    state.pointerDown(from);
    state.pointerMove((from + to) / 2, kDrawing);
    state.pointerMove(to, kDrawing);
    state.pointerUp(to, kDrawing);
}

} // namespace

TEST(TrajectorySheetStateTest, OpensEmptyWithTheRatingColour)
{
    TrajectorySheetState state(Skill::attack, Evaluation::minus);
    EXPECT_FALSE(state.start() || state.end() || state.secondStart() || state.secondEnd() || state.serveType());
    EXPECT_FALSE(state.touchMarked() || state.touchIsNet() || state.editingSecond() || state.awaitingEnd());
    EXPECT_FALSE(state.lensMode());
    EXPECT_FALSE(state.canConfirm());
    // The colour depends on the rating as well as the skill: this one is for an attack rated
    // minus, the next for a serve without a rating.
    EXPECT_EQ(state.arrowColor(), QColor(0xFF, 0xA7, 0x26));
    EXPECT_EQ(TrajectorySheetState(Skill::serve).arrowColor(), QColor(0x15, 0x65, 0xC0));
    EXPECT_TRUE(state.skipResult().isEmpty());
}

TEST(TrajectorySheetStateTest, MoveOfTenPixelsIsATapAtThePressPointAndMoreIsADrag)
{
    {
        TrajectorySheetState state(Skill::serve);
        // The offset is 6 across and 8 down, and the root of 36 + 64 is 10, so the limit itself
        // still counts as a tap. The start is the press point, not the lift point.
        tap(state, QPointF(40, 100), QPointF(46, 108));  // exactly 10 pixels away
        EXPECT_EQ(state.start(), frac(40, 100));
        EXPECT_FALSE(state.end());
        EXPECT_TRUE(state.awaitingEnd());
    }
    {
        TrajectorySheetState state(Skill::serve);
        state.pointerDown(QPointF(40, 100));
        // The offset is now 6 by 8.1, about 10.08 pixels, just over the limit. The drag sets both
        // ends at this move, before any lift, and later moves shift the end alone.
        state.pointerMove(QPointF(46, 108.1), kDrawing);
        EXPECT_TRUE(state.dragging());
        EXPECT_EQ(state.start(), frac(40, 100));
        EXPECT_EQ(state.end(), frac(46, 108.1));
        state.pointerMove(QPointF(90, 250), kDrawing);
        EXPECT_EQ(state.end(), frac(90, 250));
        state.pointerUp(QPointF(90, 250), kDrawing);
        EXPECT_FALSE(state.awaitingEnd());
        EXPECT_FALSE(state.dragging());
        // The lift must forget the press, or a later move would still be measured from it.
        EXPECT_FALSE(state.downPosition());
        EXPECT_TRUE(state.canConfirm());
        const TrajectoryResult result = state.confirmResult();
        ASSERT_TRUE(result.trajectory);
        EXPECT_DOUBLE_EQ(result.trajectory->sx, 40.0 / 180);
        EXPECT_DOUBLE_EQ(result.trajectory->ey, 250.0 / 320);
    }
}

TEST(TrajectorySheetStateTest, TwoTapsDrawAndAThirdStartsOver)
{
    TrajectorySheetState state(Skill::attack, Evaluation::perfect);
    tap(state, QPointF(30, 60));
    // After one tap there is a start without an end, so the hint asks for the end and the next tap
    // supplies it.
    EXPECT_EQ(state.hint(), TrajectoryHint::end);
    tap(state, QPointF(150, 300));
    EXPECT_EQ(state.start(), frac(30, 60));
    EXPECT_EQ(state.end(), frac(150, 300));
    EXPECT_FALSE(state.awaitingEnd());
    EXPECT_TRUE(state.canConfirm());
    EXPECT_EQ(state.hint(), TrajectoryHint::redo);

    // With both ends set and nothing pending, a tap becomes a new start and removes the old end.
    // Confirming is therefore impossible until another tap completes the flight.
    tap(state, QPointF(90, 90));
    EXPECT_EQ(state.start(), frac(90, 90));
    EXPECT_FALSE(state.end());
    EXPECT_FALSE(state.canConfirm());
    tap(state, QPointF(10, 10));
    EXPECT_EQ(state.end(), frac(10, 10));
}

TEST(TrajectorySheetStateTest, DragAfterASingleTapReplacesThePendingTap)
{
    TrajectorySheetState state(Skill::attack);
    tap(state, QPointF(30, 60));
    ASSERT_TRUE(state.awaitingEnd());
    // The pending start at (30, 60) must not survive as the start of this flight: a drag brings
    // both of its own ends and finishes the wait.
    drag(state, QPointF(100, 100), QPointF(120, 200));
    EXPECT_EQ(state.start(), frac(100, 100));
    EXPECT_EQ(state.end(), frac(120, 200));
    EXPECT_FALSE(state.awaitingEnd());
}

TEST(TrajectorySheetStateTest, PointsBeyondTheEdgesAreClamped)
{
    TrajectorySheetState state(Skill::serve);
    // The lift is 40 pixels left of the drawing and 580 below it, so x becomes 0 and y becomes 1.
    // Each axis is clamped on its own.
    drag(state, QPointF(90, 160), QPointF(-40, 900));
    EXPECT_EQ(state.end(), QPointF(0, 1));
    tap(state, QPointF(500, -3));
    EXPECT_EQ(state.start(), QPointF(1, 0));
}

TEST(TrajectorySheetStateTest, SecondSegmentTakesTheGesturesOnlyWhileSelected)
{
    TrajectorySheetState state(Skill::attack);
    drag(state, QPointF(20, 20), QPointF(90, 150));
    // The argument tells a net touch (true) from a block touch (false). Marking a touch does not
    // select the second segment, so the drag that follows still redraws the first.
    state.tapTouch(false);
    EXPECT_TRUE(state.touchMarked());
    EXPECT_EQ(state.hint(), TrajectoryHint::attackDirection);
    // Still drawing the first segment while it is selected.
    drag(state, QPointF(30, 30), QPointF(100, 150));
    EXPECT_EQ(state.start(), frac(30, 30));
    EXPECT_FALSE(state.secondStart());

    state.selectSecondSegment();
    EXPECT_EQ(state.hint(), TrajectoryHint::afterBlock);
    // The same two-tap gesture now fills the second flight, while the first keeps the ends from
    // its last drag.
    tap(state, QPointF(100, 150));
    tap(state, QPointF(170, 100));
    EXPECT_EQ(state.start(), frac(30, 30));
    EXPECT_EQ(state.end(), frac(100, 150));
    EXPECT_EQ(state.secondStart(), frac(100, 150));
    EXPECT_EQ(state.secondEnd(), frac(170, 100));

    // A block touch is only the second flight with netTouch false.
    TrajectoryResult result = state.confirmResult();
    ASSERT_TRUE(result.trajectory2);
    EXPECT_DOUBLE_EQ(result.trajectory2->ex, 170.0 / 180);
    EXPECT_FALSE(result.netTouch);

    // Switching to a net touch keeps the drawn flight.
    state.tapTouch(true);
    // Tapping the other kind while a touch is marked changes the kind in place. The hint moves
    // from afterBlock to afterNet, which also shows that the second segment stayed selected.
    EXPECT_EQ(state.hint(), TrajectoryHint::afterNet);
    result = state.confirmResult();
    EXPECT_TRUE(result.trajectory2);
    EXPECT_TRUE(result.netTouch);

    // Back on the first segment, a new drag changes only the main flight.
    state.selectFirstSegment();
    drag(state, QPointF(0, 0), QPointF(50, 50));
    EXPECT_EQ(state.secondEnd(), frac(170, 100));

    // Deselecting the touch throws the second flight away and goes back to block.
    state.tapTouch(true);
    // The net touch was already marked, so tapping the same kind again removes the mark. Had the
    // kind differed, the tap would have switched it, as the block to net step above did.
    EXPECT_FALSE(state.touchMarked());
    EXPECT_FALSE(state.touchIsNet());
    EXPECT_FALSE(state.editingSecond());
    EXPECT_FALSE(state.secondStart() || state.secondEnd());
    EXPECT_FALSE(state.confirmResult().trajectory2);
}

TEST(TrajectorySheetStateTest, ChipsClearAPendingTap)
{
    using Action = void (*)(TrajectorySheetState&);
    // Each entry is one action that must end the wait for a second tap. The lambdas capture
    // nothing, which lets them convert to the plain function pointer type, and the name is printed
    // to tell which entry failed.
    const std::vector<std::pair<const char*, Action>> actions = {
        {"touch", [](TrajectorySheetState& s) { s.tapTouch(true); }},
        {"first segment", [](TrajectorySheetState& s) { s.selectFirstSegment(); }},
        {"second segment", [](TrajectorySheetState& s) { s.selectSecondSegment(); }},
        {"clear", [](TrajectorySheetState& s) { s.clear(); }},
        {"lens", [](TrajectorySheetState& s) { s.setLensMode(true); }},
    };
    for (const auto& [name, action] : actions) {
        TrajectorySheetState state(Skill::serve);
        tap(state, QPointF(10, 10));
        ASSERT_TRUE(state.awaitingEnd());
        // The wait ends even when the action has little else to change: the first segment, for
        // one, is already selected here.
        action(state);
        EXPECT_FALSE(state.awaitingEnd()) << name;
    }
}

TEST(TrajectorySheetStateTest, NetTouchWithoutSecondFlight)
{
    TrajectorySheetState state(Skill::serve, Evaluation::error);
    drag(state, QPointF(90, 310), QPointF(80, 150));
    // The result carries the net touch as its own flag, so it is true even though no second flight
    // was drawn.
    state.tapTouch(true);
    const TrajectoryResult result = state.confirmResult();
    EXPECT_TRUE(result.trajectory);
    EXPECT_FALSE(result.trajectory2);
    EXPECT_TRUE(result.netTouch);
}

TEST(TrajectorySheetStateTest, ClearKeepsTouchAndServeType)
{
    TrajectorySheetState state(Skill::serve);
    state.tapServeType(ServeType::jumpSpin);
    state.tapTouch(true);
    drag(state, QPointF(20, 20), QPointF(90, 150));
    // The second segment is selected and drawn before clearing, so the test can show that clear()
    // empties both flights and returns to the first segment, while the touch mark, its kind and
    // the serve type stay.
    state.selectSecondSegment();
    drag(state, QPointF(90, 150), QPointF(90, 200));
    state.clear();
    EXPECT_FALSE(state.start() || state.end() || state.secondStart() || state.secondEnd());
    EXPECT_FALSE(state.editingSecond());
    EXPECT_TRUE(state.touchMarked());
    EXPECT_TRUE(state.touchIsNet());
    EXPECT_EQ(state.serveType(), ServeType::jumpSpin);
}

TEST(TrajectorySheetStateTest, ServeTypeTogglesAndSkipKeepsOnlyIt)
{
    TrajectorySheetState state(Skill::serve);
    state.tapServeType(ServeType::floatJump);
    // A different type replaces the chosen one, and tapping the chosen type again leaves none.
    state.tapServeType(ServeType::underhand);
    EXPECT_EQ(state.serveType(), ServeType::underhand);
    state.tapServeType(ServeType::underhand);
    EXPECT_FALSE(state.serveType());
    state.tapServeType(ServeType::floatGround);
    state.tapTouch(true);
    drag(state, QPointF(20, 20), QPointF(90, 150));

    // Only the serve type is filled in, so the comparison fails if skipping lets the drawn flight
    // or the net touch through. Both were set just before.
    TrajectoryResult expected;
    expected.serveType = ServeType::floatGround;
    EXPECT_EQ(state.skipResult(), expected);
    EXPECT_EQ(state.confirmResult().serveType, ServeType::floatGround);
}

TEST(TrajectorySheetStateTest, HintFollowsTheFirstMatchingRule)
{
    struct Case {
        const char* name;
        void (*prepare)(TrajectorySheetState&);
        TrajectoryHint expected;
    };
    // Entries that combine conditions fix the order of the rules: a pending end wins over a touch,
    // and the lens wins over a touch. In "start only", selecting the first segment ends the wait,
    // which leaves a start without an end and brings back the draw hint.
    const std::vector<Case> cases = {
        {"fresh", [](TrajectorySheetState&) {}, TrajectoryHint::draw},
        {"start only", [](TrajectorySheetState& s) { tap(s, QPointF(1, 1)); s.selectFirstSegment(); },
         TrajectoryHint::draw},
        {"drawn", [](TrajectorySheetState& s) { drag(s, QPointF(1, 1), QPointF(50, 50)); }, TrajectoryHint::redo},
        {"awaiting end", [](TrajectorySheetState& s) { tap(s, QPointF(1, 1)); }, TrajectoryHint::end},
        {"touch, first segment", [](TrajectorySheetState& s) { s.tapTouch(true); }, TrajectoryHint::attackDirection},
        {"awaiting end beats touch", [](TrajectorySheetState& s) { s.tapTouch(true); tap(s, QPointF(1, 1)); },
         TrajectoryHint::end},
        {"net, second", [](TrajectorySheetState& s) { s.tapTouch(true); s.selectSecondSegment(); },
         TrajectoryHint::afterNet},
        {"block, second", [](TrajectorySheetState& s) { s.tapTouch(false); s.selectSecondSegment(); },
         TrajectoryHint::afterBlock},
        {"lens", [](TrajectorySheetState& s) { s.tapTouch(true); s.setLensMode(true); }, TrajectoryHint::lensStart},
        {"lens, awaiting end", [](TrajectorySheetState& s) { s.setLensMode(true); tap(s, QPointF(1, 1)); },
         TrajectoryHint::lensEnd},
    };
    // Every case gets a fresh state, so no preparation can lean on the one before it.
    for (const auto& c : cases) {
        TrajectorySheetState state(Skill::attack);
        c.prepare(state);
        EXPECT_EQ(state.hint(), c.expected) << c.name;
    }
}

TEST(TrajectorySheetStateTest, LensModeAimsWhileDownAndPlacesAPointPerLift)
{
    TrajectorySheetState state(Skill::attack);
    state.setLensMode(true);
    state.pointerDown(QPointF(50, 50));
    EXPECT_EQ(state.lensFocus(), QPointF(50, 50));
    // The same distance would start a drag outside lens mode. Here a move shifts the focus and
    // nothing is placed until the lift.
    state.pointerMove(QPointF(120, 200), kDrawing);  // far: still no drag
    EXPECT_EQ(state.lensFocus(), QPointF(120, 200));
    EXPECT_FALSE(state.dragging());
    EXPECT_FALSE(state.start());
    // The lift is one pixel right of and two below the last move, which shows that the point comes
    // from the lift position and not from the last focus.
    state.pointerUp(QPointF(121, 202), kDrawing);
    EXPECT_EQ(state.start(), frac(121, 202));
    EXPECT_TRUE(state.awaitingEnd());
    EXPECT_FALSE(state.lensFocus());

    state.pointerDown(QPointF(10, 10));
    state.pointerMove(QPointF(15, 300), kDrawing);
    state.pointerUp(QPointF(15, 300), kDrawing);
    EXPECT_EQ(state.end(), frac(15, 300));
    EXPECT_FALSE(state.awaitingEnd());

    // Turning the lens off drops a pending lift and the focus at once.
    state.pointerDown(QPointF(60, 60));
    // Both ends were set, so this lift starts a new flight and leaves its end pending. The next
    // press adds a focus, and setLensMode(false) then has both to drop.
    state.pointerUp(QPointF(60, 60), kDrawing);
    state.pointerDown(QPointF(70, 70));
    state.setLensMode(false);
    EXPECT_FALSE(state.awaitingEnd());
    EXPECT_FALSE(state.lensFocus());
}

TEST(TrajectorySheetStateTest, CancelForgetsThePointerButKeepsTheDrawing)
{
    TrajectorySheetState state(Skill::serve);
    tap(state, QPointF(20, 30));
    state.pointerDown(QPointF(60, 60));
    state.pointerMove(QPointF(100, 100), kDrawing);
    ASSERT_TRUE(state.dragging());
    // The drag had already replaced the tapped start with (60, 60) and set the end at its move.
    // Cancelling drops the press and the dragging flag but does not roll those points back.
    state.pointerCancel();
    EXPECT_FALSE(state.dragging());
    EXPECT_FALSE(state.downPosition());
    EXPECT_EQ(state.start(), frac(60, 60));
    EXPECT_EQ(state.end(), frac(100, 100));

    TrajectorySheetState lens(Skill::serve);
    lens.setLensMode(true);
    tap(lens, QPointF(20, 30));
    lens.pointerDown(QPointF(60, 60));
    // In lens mode a press places nothing before its lift, so cancelling leaves the earlier point
    // and the wait for its end as they were.
    lens.pointerCancel();
    EXPECT_FALSE(lens.lensFocus());
    EXPECT_TRUE(lens.awaitingEnd());
    EXPECT_EQ(lens.start(), frac(20, 30));
    // A move without a remembered press does nothing.
    lens.pointerMove(QPointF(5, 5), kDrawing);
    EXPECT_FALSE(lens.lensFocus());
}

TEST(TrajectorySheetStateTest, LiftWithoutAPressIsATapWhereItLifts)
{
    TrajectorySheetState state(Skill::serve);
    // With no press to measure from, the lift counts as a tap: 36 / 180 and 64 / 320 are both 0.2.
    state.pointerUp(QPointF(36, 64), kDrawing);
    EXPECT_EQ(state.start(), QPointF(0.2, 0.2));
}

TEST(TrajectorySheetStateTest, NormaliseIsAlwaysAFiniteFraction)
{
    EXPECT_EQ(TrajectorySheetState::normalise(QPointF(90, 80), kDrawing), QPointF(0.5, 0.25));
    // A zero extent gives 0 on its own axis instead of a division by zero. The next check shows
    // that the other axis is still divided as usual: 12 / 24 is 0.5.
    EXPECT_EQ(TrajectorySheetState::normalise(QPointF(12, 7), QSizeF(0, 0)), QPointF(0, 0));
    EXPECT_EQ(TrajectorySheetState::normalise(QPointF(12, 7), QSizeF(24, 0)), QPointF(0.5, 0));

    std::mt19937 random(7);
    // The lists multiply to 7 x 7 sizes by 8 x 8 positions, 3136 combinations. They include
    // quotients that overflow, such as 1e308 / 1e-300, and ones that are not a number, such as
    // infinity / infinity, so clamping the quotient alone is not enough.
    const std::vector<double> extents = {0.0, -5.0, 1e-300, 0.5, 320.0, INFINITY, NAN};
    const std::vector<double> positions = {0.0, -1.0, 1e308, -1e308, 7.5, INFINITY, -INFINITY, NAN};
    for (double w : extents)
        for (double h : extents)
            for (double x : positions)
                for (double y : positions) {
                    const QPointF point = TrajectorySheetState::normalise(QPointF(x, y), QSizeF(w, h));
                    ASSERT_TRUE(std::isfinite(point.x()) && std::isfinite(point.y())) << w << " " << h << " " << x;
                    ASSERT_TRUE(point.x() >= 0 && point.x() <= 1 && point.y() >= 0 && point.y() <= 1);
                }
}

TEST(TrajectorySheetStateTest, CollapsedDrawingStillGivesAStorableResult)
{
    TrajectorySheetState state(Skill::attack);
    const QSizeF collapsed(0, 0);
    // A press carries no drawing size, so its fraction can be worked out no earlier than the first
    // move or lift. The move that follows is 50 pixels long, a drag by pixel distance even though
    // the drawing has no area.
    state.pointerDown(QPointF(0, 0));
    state.pointerMove(QPointF(30, 40), collapsed);
    state.pointerUp(QPointF(30, 40), collapsed);
    const TrajectoryResult result = state.confirmResult();
    ASSERT_TRUE(result.trajectory);
    EXPECT_TRUE(result.trajectory->isFinite());
    EXPECT_NO_THROW(result.trajectory->toJson());
}

TEST(TrajectorySheetStateTest, LensFloatsAboveTheFingerUnlessNearTheTop)
{
    const QSizeF drawing(360, 640);
    struct Case {
        QPointF finger;
        bool landscape;
        QPointF centre;
    };
    // The lens sits 76 pixels above the finger, so 300 gives 224. From 160 down it stays above
    // (160 gives 84), and nearer the top it goes below (159 gives 235). Sideways the centre keeps
    // 34 from each edge, hence 34 and 360 - 34 = 326. For {-20, 700} the finger is first brought
    // to (0, 640), and 640 - 76 is 564. In landscape the two axes swap roles, so 639 is held at
    // 640 - 34 = 606.
    const std::vector<Case> cases = {
        {{180, 300}, false, {180, 224}},
        {{180, 160}, false, {180, 84}},
        {{180, 159}, false, {180, 235}},
        {{10, 300}, false, {34, 224}},     // side clamp
        {{355, 300}, false, {326, 224}},
        {{-20, 700}, false, {34, 564}},    // focus clamped into the drawing first
        // Landscape: the screen's top is the drawing's x = 0.
        {{300, 180}, true, {224, 180}},
        {{159, 180}, true, {235, 180}},
        {{160, 5}, true, {84, 34}},
        {{300, 639}, true, {224, 606}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TrajectorySheetState::lensCenter(c.finger, drawing, c.landscape), c.centre)
            << c.finger.x() << "," << c.finger.y() << (c.landscape ? " landscape" : "");
    // A drawing narrower than the lens keeps the centre at the margin, never NaN.
    const QPointF tiny = TrajectorySheetState::lensCenter(QPointF(5, 5), QSizeF(20, 20), false);
    // At a width of 20 the two side margins of 34 cannot both be kept, and the lower one wins. The
    // finger is near the top, so the centre goes below it: 5 + 76 = 81.
    EXPECT_EQ(tiny, QPointF(34, 81));
}
