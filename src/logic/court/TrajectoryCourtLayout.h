#pragma once

#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QTransform>

// Where the trajectory sheet puts its court drawing inside the space it has, and how
// a point of that space maps to the drawing.
//
// The box is the largest 9:16 (portrait) or 16:9 (landscape) rectangle inside the
// space, centred. In landscape the upright court drawing is turned a quarter turn
// clockwise into the box, so drawing and touches always use the drawing's own
// upright coordinates: a point stored from a landscape sheet means the same court
// spot as one stored from a portrait sheet.
struct TrajectoryCourtLayout {
    static constexpr double kLandscapeWindowWidth = 720;

    QRectF box;  // in the space's pixels
    bool landscape = false;

    // Landscape when the window is at least 720 pixels wide or the space is wider
    // than high.
    static bool isLandscape(const QSizeF& space, double windowWidth);
    static QRectF fitBox(const QSizeF& space, bool landscape);
    static TrajectoryCourtLayout fit(const QSizeF& space, double windowWidth);

    // The upright drawing's size: the box's, or its transpose in landscape.
    QSizeF drawingSize() const;
    // Maps drawing points to the space's pixels (a translation, plus the quarter
    // turn in landscape).
    QTransform drawingToSpace() const;
    QPointF toDrawing(const QPointF& spacePoint) const;
    QPointF toSpace(const QPointF& drawingPoint) const;
};
