/*
 * Fits the court drawing into the available space and converts points between the two. fit settles
 * the orientation first, because the shape of the box depends on it. The size and the transform
 * read both fields, so box and landscape must belong together.
 */
#include "logic/court/TrajectoryCourtLayout.h"

#include <cmath>

bool TrajectoryCourtLayout::isLandscape(const QSizeF& space, double windowWidth)
{
    return windowWidth >= kLandscapeWindowWidth || space.width() > space.height();
}

QRectF TrajectoryCourtLayout::fitBox(const QSizeF& space, bool landscape)
{
    // Negative or non-finite sizes count as 0, which gives an empty box instead of NaN
    // coordinates.
    const double availableWidth = std::isfinite(space.width()) ? std::max(0.0, space.width()) : 0.0;
    const double availableHeight = std::isfinite(space.height()) ? std::max(0.0, space.height()) : 0.0;
    const double heightPerWidth = landscape ? 9.0 / 16.0 : 16.0 / 9.0;
    double width = availableWidth;
    double height = width * heightPerWidth;
    // Full width is tried first. A portrait space of 400 by 400 would need a height of 711, so the
    // height becomes 400, the width 225 and the left edge 87.5.
    if (height > availableHeight) {
        height = availableHeight;
        width = height / heightPerWidth;
    }
    return QRectF((availableWidth - width) / 2, (availableHeight - height) / 2, width, height);
}

TrajectoryCourtLayout TrajectoryCourtLayout::fit(const QSizeF& space, double windowWidth)
{
    TrajectoryCourtLayout layout;
    layout.landscape = isLandscape(space, windowWidth);
    layout.box = fitBox(space, layout.landscape);
    return layout;
}

QSizeF TrajectoryCourtLayout::drawingSize() const
{
    return landscape ? QSizeF(box.height(), box.width()) : box.size();
}

QTransform TrajectoryCourtLayout::drawingToSpace() const
{
    QTransform transform;
    if (landscape) {
        // The drawing's top edge ends up on the right of the box.
        transform.translate(box.right(), box.top());
        // Qt applies the later call to points first: (x, y) turns into (-y, x) and then moves to
        // (right - y, top + x).
        transform.rotate(90);
    } else {
        transform.translate(box.left(), box.top());
    }
    return transform;
}

QPointF TrajectoryCourtLayout::toDrawing(const QPointF& spacePoint) const
{
    // The transform only turns and shifts, so it has an inverse even for an empty box.
    return drawingToSpace().inverted().map(spacePoint);
}

QPointF TrajectoryCourtLayout::toSpace(const QPointF& drawingPoint) const
{
    return drawingToSpace().map(drawingPoint);
}
