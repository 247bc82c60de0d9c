/*
 * Draws the icons as vector strokes in a given colour, without image files. paint() maps a 24x24
 * grid onto the target box and strokes the chosen shape; pixmap() runs it on a transparent pixmap,
 * and icon() wraps that pixmap in a QIcon. Coordinates and pen widths in the shapes are grid
 * units, so line thickness grows with the icon.
 */
#include "features/scouting/LineupBarIcons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <cmath>

namespace {

QPen linePen(const QColor& color, qreal width)
{
    // Round caps and joins let strokes drawn as separate lines, such as the arrow heads, meet
    // without notches.
    QPen pen(color, width);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    return pen;
}

// An arc around (12, 12) with an arrow head at its end; `clockwise` picks the direction.
void rotateArrow(QPainter& p, bool clockwise)
{
    const QRectF circle(4.5, 4.5, 15, 15);
    // The gap is on the side the arrow points into; the head sits at the top.
    const qreal startDeg = clockwise ? 310 : 230;
    // Qt counts angles counterclockwise from three o'clock, so a negative span runs clockwise.
    // Clockwise ends at 310 - 280 = 30 degrees, upper right; the other way ends at 230 + 280 =
    // 510, the same as 150 degrees, upper left.
    const qreal spanDeg = clockwise ? -280 : 280;
    QPainterPath arc;
    // Without this move, arcTo() would first draw a line from the path's origin to the start of
    // the arc.
    arc.arcMoveTo(circle, startDeg);
    arc.arcTo(circle, startDeg, spanDeg);
    p.drawPath(arc);
    const qreal endDeg = startDeg + spanDeg;
    const qreal rad = endDeg * M_PI / 180.0;
    // The sine is subtracted because y grows downwards on screen. For the clockwise arrow the end
    // is about (18.5, 8.25).
    const QPointF end(12 + 7.5 * std::cos(rad), 12 - 7.5 * std::sin(rad));
    // The tangent at the end, in the direction of travel.
    const qreal dir = clockwise ? -1 : 1;
    // This has length 1, so the factors below are grid units: each barb runs 4.5 back along the
    // arc's direction and 3.5 to one side.
    const QPointF tangent(-std::sin(rad) * dir, -std::cos(rad) * dir);
    const QPointF normal(-tangent.y(), tangent.x());
    p.drawLine(end, end - tangent * 4.5 + normal * 3.5);
    p.drawLine(end, end - tangent * 4.5 - normal * 3.5);
}

} // namespace

void LineupBarIcons::paint(QPainter& p, const QRectF& box, LineupBarIcon icon, const QColor& color)
{
    // Pairs with the restore() at the end, so the caller's transform, pen and brush survive,
    // including the pen changes made inside single cases.
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    // Every icon is drawn on a 24x24 grid scaled into the box.
    const qreal side = std::min(box.width(), box.height());
    // Centres the square grid in the box: in a 40x24 box the side is 24 and the icon starts 8 from
    // the left.
    p.translate(box.center().x() - side / 2, box.center().y() - side / 2);
    p.scale(side / 24.0, side / 24.0);
    p.setPen(linePen(color, 2.0));
    p.setBrush(Qt::NoBrush);

    switch (icon) {
    case LineupBarIcon::court:
        p.drawRoundedRect(QRectF(3.5, 5, 17, 14), 1.5, 1.5);
        p.drawLine(QPointF(3.5, 12), QPointF(20.5, 12));
        p.drawLine(QPointF(9.2, 5), QPointF(9.2, 19));
        p.drawLine(QPointF(14.8, 5), QPointF(14.8, 19));
        break;
    case LineupBarIcon::ball: {
        p.drawEllipse(QPointF(12, 12), 8.5, 8.5);
        QPainterPath seams;
        seams.moveTo(12, 3.5);
        seams.cubicTo(QPointF(8, 8), QPointF(8, 14), QPointF(12, 20.5));
        seams.moveTo(4.2, 9);
        seams.cubicTo(QPointF(10, 9.5), QPointF(15, 12), QPointF(19.5, 16));
        seams.moveTo(20, 9.5);
        seams.cubicTo(QPointF(15, 11), QPointF(11, 15), QPointF(8, 19.5));
        // A thinner pen than the outline keeps the three seams apart at small sizes.
        p.setPen(linePen(color, 1.6));
        p.drawPath(seams);
        break;
    }
    case LineupBarIcon::swap:
        p.drawLine(QPointF(4, 8), QPointF(19, 8));
        p.drawLine(QPointF(19, 8), QPointF(15, 4));
        p.drawLine(QPointF(19, 8), QPointF(15, 12));
        p.drawLine(QPointF(20, 16), QPointF(5, 16));
        p.drawLine(QPointF(5, 16), QPointF(9, 12));
        p.drawLine(QPointF(5, 16), QPointF(9, 20));
        break;
    case LineupBarIcon::rotateBack:
        rotateArrow(p, false);
        break;
    case LineupBarIcon::rotateForward:
        rotateArrow(p, true);
        break;
    case LineupBarIcon::shield: {
        QPainterPath shield;
        shield.moveTo(12, 3);
        shield.lineTo(19.5, 6);
        shield.cubicTo(QPointF(19.5, 13), QPointF(17, 18), QPointF(12, 21));
        shield.cubicTo(QPointF(7, 18), QPointF(4.5, 13), QPointF(4.5, 6));
        // Closing draws the last edge, from (4.5, 6) back up to the tip at (12, 3).
        shield.closeSubpath();
        p.drawPath(shield);
        break;
    }
    case LineupBarIcon::chevron:
        p.drawLine(QPointF(9, 5), QPointF(16, 12));
        p.drawLine(QPointF(16, 12), QPointF(9, 19));
        break;
    case LineupBarIcon::plus:
        p.setPen(linePen(color, 2.6));
        p.drawLine(QPointF(12, 5), QPointF(12, 19));
        p.drawLine(QPointF(5, 12), QPointF(19, 12));
        break;
    case LineupBarIcon::close:
        p.drawLine(QPointF(6, 6), QPointF(18, 18));
        p.drawLine(QPointF(18, 6), QPointF(6, 18));
        break;
    }
    p.restore();
}

QPixmap LineupBarIcons::pixmap(LineupBarIcon icon, const QColor& color, int size)
{
    const qreal ratio = 2.0;
    QPixmap pm(QSize(size, size) * ratio);
    // Has to precede the painter: a size of 24 gives 48x48 real pixels, and with the ratio set
    // paint() can still work in a 24x24 box.
    pm.setDevicePixelRatio(ratio);
    // A new pixmap's content is undefined, so it is cleared before drawing.
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    paint(p, QRectF(0, 0, size, size), icon, color);
    return pm;
}

QIcon LineupBarIcons::icon(LineupBarIcon icon, const QColor& color, int size)
{
    QIcon result;
    result.addPixmap(pixmap(icon, color, size));
    return result;
}
