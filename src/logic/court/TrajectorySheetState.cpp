/*
 * Turns pointer events into one or two flights and packs them into a result. A press, its moves
 * and its lift form one gesture: a drag sets start and end together, while a tap places a single
 * point and awaitingEnd_ remembers which one comes next. setStartAt and setEndAt are where points
 * get stored, and drawsSecond decides which flight receives them. Points become fractions before
 * they are stored, so a resized drawing does not disturb them.
 */
#include "logic/court/TrajectorySheetState.h"

#include "logic/court/RatingColors.h"

#include <QLineF>
#include <algorithm>
#include <cmath>

namespace {

double fraction(double pixel, double extent)
{
    // std::clamp would pass NaN straight through, so it is stopped here. An infinite pixel gives 0
    // as well, not the nearer edge.
    if (!(extent > 0) || !std::isfinite(extent) || !std::isfinite(pixel))
        return 0.0;
    return std::clamp(pixel / extent, 0.0, 1.0);
}

// Unlike std::clamp this tolerates a range that collapsed (low above high) in a
// very small drawing, preferring the low bound.
double bounded(double low, double value, double high)
{
    // With a margin of 34 in a drawing 50 high the range is 34 to 16, and the result is 34.
    return std::max(low, std::min(value, high));
}

Trajectory trajectoryOf(const QPointF& start, const QPointF& end)
{
    return Trajectory{start.x(), start.y(), end.x(), end.y()};
}

} // namespace

TrajectorySheetState::TrajectorySheetState(Skill skill, std::optional<Evaluation> evaluation)
    : skill_(skill), evaluation_(evaluation)
{
}

QColor TrajectorySheetState::arrowColor() const
{
    return RatingColors::arrow(evaluation_);
}

void TrajectorySheetState::pointerDown(const QPointF& position)
{
    downPosition_ = position;
    dragging_ = false;
    if (lensMode_)
        lensFocus_ = position;
}

void TrajectorySheetState::pointerMove(const QPointF& position, const QSizeF& drawingSize)
{
    // Moves without a recorded press, for example after a cancel, draw nothing.
    if (!downPosition_)
        return;
    if (lensMode_) {
        // With the magnifier the finger only aims; the lift places the point.
        lensFocus_ = position;
        // The press point follows the finger, so aiming never builds up a distance that could
        // count as a drag.
        downPosition_ = position;
        return;
    }
    // Exactly 10 pixels is still a tap. Once past that the flight starts at the press point, not
    // where the limit was crossed, and coming back closer does not undo the drag. A start tapped
    // earlier and still waiting for its end is replaced.
    if (!dragging_ && QLineF(*downPosition_, position).length() > kTapSlop) {
        dragging_ = true;
        awaitingEnd_ = false;
        setStartAt(*downPosition_, drawingSize);
    }
    if (dragging_)
        setEndAt(position, drawingSize);
}

void TrajectorySheetState::pointerUp(const QPointF& position, const QSizeF& drawingSize)
{
    // The magnifier places its point where the finger lifts, while a plain tap uses the press
    // point so that a small slip does not shift it. After a drag nothing is placed, because the
    // last move already set the end.
    if (lensMode_)
        tapAt(position, drawingSize);
    else if (!dragging_)
        tapAt(downPosition_.value_or(position), drawingSize);
    // Comes last because the branches above still read downPosition_ and dragging_.
    forgetPointer();
}

// Drops only the tracking of the gesture: what a drag has drawn so far stays, and so does a
// pending end tap.
void TrajectorySheetState::pointerCancel()
{
    forgetPointer();
}

void TrajectorySheetState::forgetPointer()
{
    downPosition_.reset();
    dragging_ = false;
    lensFocus_.reset();
}

void TrajectorySheetState::tapAt(const QPointF& pixel, const QSizeF& drawingSize)
{
    // Taps alternate between start and end, so a third tap begins the flight anew.
    if (awaitingEnd_) {
        setEndAt(pixel, drawingSize);
        awaitingEnd_ = false;
    } else {
        setStartAt(pixel, drawingSize);
        awaitingEnd_ = true;
    }
}

// A new start discards the old end of the same flight, so the two can never be paired by mistake.
void TrajectorySheetState::setStartAt(const QPointF& pixel, const QSizeF& drawingSize)
{
    const QPointF point = normalise(pixel, drawingSize);
    if (drawsSecond()) {
        secondStart_ = point;
        secondEnd_.reset();
    } else {
        start_ = point;
        end_.reset();
    }
}

void TrajectorySheetState::setEndAt(const QPointF& pixel, const QSizeF& drawingSize)
{
    const QPointF point = normalise(pixel, drawingSize);
    if (drawsSecond())
        secondEnd_ = point;
    else
        end_ = point;
}

void TrajectorySheetState::tapServeType(ServeType type)
{
    if (serveType_ == type)
        serveType_.reset();
    else
        serveType_ = type;
}

void TrajectorySheetState::tapTouch(bool net)
{
    // Tapping the selected chip takes the touch back together with its second flight, since that
    // flight has no meaning without a touch.
    if (touchChipSelected(net)) {
        touchMarked_ = false;
        touchIsNet_ = false;
        secondStart_.reset();
        secondEnd_.reset();
        editingSecond_ = false;
    } else {
        // Switching between net and block keeps a second flight already drawn.
        touchMarked_ = true;
        touchIsNet_ = net;
    }
    // Changing the touch can change which flight drawsSecond picks, and a pending end tap would
    // then land in the wrong one. The two segment selectors reset the flag for the same reason.
    awaitingEnd_ = false;
}

void TrajectorySheetState::selectFirstSegment()
{
    editingSecond_ = false;
    awaitingEnd_ = false;
}

// Without a marked touch this choice has no effect on drawing yet, because drawsSecond needs both
// flags.
void TrajectorySheetState::selectSecondSegment()
{
    editingSecond_ = true;
    awaitingEnd_ = false;
}

void TrajectorySheetState::clear()
{
    start_.reset();
    end_.reset();
    secondStart_.reset();
    secondEnd_.reset();
    editingSecond_ = false;
    awaitingEnd_ = false;
}

void TrajectorySheetState::setLensMode(bool on)
{
    lensMode_ = on;
    // The first lift after switching places a start, even if an end was due.
    awaitingEnd_ = false;
    lensFocus_.reset();
}

// The order is the priority: magnifier, pending end, touch, then the plain drawing hints. While a
// touch is marked, draw and redo do not appear.
TrajectoryHint TrajectorySheetState::hint() const
{
    if (lensMode_)
        return awaitingEnd_ ? TrajectoryHint::lensEnd : TrajectoryHint::lensStart;
    if (awaitingEnd_)
        return TrajectoryHint::end;
    if (touchMarked_) {
        if (!editingSecond_)
            return TrajectoryHint::attackDirection;
        return touchIsNet_ ? TrajectoryHint::afterNet : TrajectoryHint::afterBlock;
    }
    if (!start_ || !end_)
        return TrajectoryHint::draw;
    return TrajectoryHint::redo;
}

// A flight with only one of its points is left out. canConfirm is not tested here, so without a
// complete first flight the result may hold just the second one.
TrajectoryResult TrajectorySheetState::confirmResult() const
{
    TrajectoryResult result;
    if (start_ && end_)
        result.trajectory = trajectoryOf(*start_, *end_);
    if (touchMarked_ && secondStart_ && secondEnd_)
        result.trajectory2 = trajectoryOf(*secondStart_, *secondEnd_);
    result.serveType = serveType_;
    result.netTouch = touchMarked_ && touchIsNet_;
    return result;
}

// Drops both flights and the touch but keeps a chosen serve type, so a skipped sheet can still
// change the action.
TrajectoryResult TrajectorySheetState::skipResult() const
{
    TrajectoryResult result;
    result.serveType = serveType_;
    return result;
}

QPointF TrajectorySheetState::normalise(const QPointF& position, const QSizeF& drawingSize)
{
    return QPointF(fraction(position.x(), drawingSize.width()), fraction(position.y(), drawingSize.height()));
}

QPointF TrajectorySheetState::lensCenter(const QPointF& focus, const QSizeF& drawingSize, bool landscape)
{
    const double width = std::max(0.0, drawingSize.width());
    const double height = std::max(0.0, drawingSize.height());
    // A finger that has left the drawing counts as being on its edge.
    const QPointF finger(bounded(0.0, focus.x(), width), bounded(0.0, focus.y(), height));
    if (landscape) {
        // The screen's top edge is the drawing's left edge (x = 0).
        const double x = finger.x() >= kLensFlipDistance ? finger.x() - kLensOffset : finger.x() + kLensOffset;
        const double y = bounded(kLensSideMargin, finger.y(), height - kLensSideMargin);
        return QPointF(x, y);
    }
    // A finger at y = 200 puts the centre at 124, and one at y = 100 puts it at 176. At the limit
    // of 160 the centre is still 84 below the top edge.
    const double y = finger.y() >= kLensFlipDistance ? finger.y() - kLensOffset : finger.y() + kLensOffset;
    // Only the sideways axis keeps the margin: in a drawing 300 wide a finger at x = 10 gives a
    // centre at 34.
    const double x = bounded(kLensSideMargin, finger.x(), width - kLensSideMargin);
    return QPointF(x, y);
}
