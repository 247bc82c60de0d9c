/*
 * Draws small line icons as vector strokes and packs them into QIcons. One painting routine holds
 * the shapes in a fixed 24-unit grid and fits them to the rectangle it is given. The icon builder
 * runs that routine on transparent pixmaps, once per pixel density. Nothing is cached or shared
 * between calls, so each call draws again in the colour passed in.
 */
#include "features/scouting/ScoutingIcons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace {

// The width is in grid units and grows with the painter's scale: 2.0 becomes 4 pixels when the
// 24-unit grid fills a 48-pixel box. Round caps reach half the width past each end point.
QPen linePen(const QColor& color, qreal width)
{
    QPen pen(color, width);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    return pen;
}

}  // namespace

void ScoutingIcons::paint(QPainter& painter, const QRectF& box, ScoutingIcon icon, const QColor& color)
{
    // The transform, pen, brush and render hint all change below; the matching restore hands the
    // caller's painter back as it came, so a case must leave through break, not return.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // Every icon is drawn on a 24x24 grid scaled into the box.
    const qreal side = std::min(box.width(), box.height());
    // Centres the square grid in a box that may not be square: a 40x24 box at the origin gives
    // side 24 and an offset of (8, 0). Translating before scaling keeps that offset in the box's
    // units.
    painter.translate(box.center().x() - side / 2, box.center().y() - side / 2);
    painter.scale(side / 24.0, side / 24.0);
    painter.setPen(linePen(color, 2.0));
    painter.setBrush(Qt::NoBrush);

    switch (icon) {
    case ScoutingIcon::actionList:
        for (int i = 0; i < 3; ++i) {
            const qreal y = 6 + i * 6;
            painter.drawLine(QPointF(9, y), QPointF(20, y));
            painter.setBrush(color);
            painter.drawEllipse(QPointF(4.5, y), 1.2, 1.2);
            painter.setBrush(Qt::NoBrush);
        }
        break;
    case ScoutingIcon::matrix:
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                painter.drawRoundedRect(QRectF(3.5 + c * 6, 3.5 + r * 6, 4.5, 4.5), 1, 1);
        break;
    case ScoutingIcon::rows:
        for (int i = 0; i < 3; ++i)
            painter.drawRoundedRect(QRectF(3.5, 4 + i * 6, 17, 4), 1.5, 1.5);
        break;
    case ScoutingIcon::trajectory: {
        QPainterPath path(QPointF(4, 19));
        path.cubicTo(QPointF(6, 6), QPointF(14, 4), QPointF(19, 8));
        painter.drawPath(path);
        painter.drawLine(QPointF(19, 8), QPointF(14.5, 8.5));
        painter.drawLine(QPointF(19, 8), QPointF(17.5, 12.5));
        // The brush is set only now because drawPath fills with it too, and would close and fill
        // the open curve.
        painter.setBrush(color);
        painter.drawEllipse(QPointF(4, 19), 1.8, 1.8);
        break;
    }
    case ScoutingIcon::edit: {
        QPainterPath pencil;
        pencil.moveTo(4, 20);
        pencil.lineTo(5, 15.5);
        pencil.lineTo(15.5, 5);
        pencil.lineTo(19, 8.5);
        pencil.lineTo(8.5, 19);
        pencil.closeSubpath();
        painter.drawPath(pencil);
        painter.drawLine(QPointF(13, 7.5), QPointF(16.5, 11));
        break;
    }
    case ScoutingIcon::undo: {
        QPainterPath path(QPointF(5, 10));
        path.lineTo(15, 10);
        path.cubicTo(QPointF(22, 10), QPointF(22, 19), QPointF(15, 19));
        path.lineTo(9, 19);
        painter.drawPath(path);
        painter.drawLine(QPointF(5, 10), QPointF(9, 6));
        painter.drawLine(QPointF(5, 10), QPointF(9, 14));
        break;
    }
    case ScoutingIcon::info:
        painter.drawEllipse(QPointF(12, 12), 9, 9);
        painter.drawLine(QPointF(12, 11), QPointF(12, 17));
        painter.setBrush(color);
        // Without an outline the dot keeps its radius of 1.3; the 2-unit pen would add 1 to it.
        painter.setPen(Qt::NoPen);
        painter.drawEllipse(QPointF(12, 7.5), 1.3, 1.3);
        break;
    case ScoutingIcon::touch: {
        // A raised index finger over a palm, with two ripples above the fingertip.
        QPainterPath hand;
        hand.moveTo(9.5, 21.5);
        hand.lineTo(7.5, 16.5);
        hand.cubicTo(QPointF(6.8, 15), QPointF(8.6, 13.8), QPointF(9.6, 15));
        hand.lineTo(10.5, 16);
        hand.lineTo(10.5, 8.5);
        hand.cubicTo(QPointF(10.5, 6.8), QPointF(13.3, 6.8), QPointF(13.3, 8.5));
        hand.lineTo(13.3, 13);
        hand.lineTo(17.5, 14);
        hand.cubicTo(QPointF(19, 14.4), QPointF(19.6, 15.6), QPointF(19.3, 17));
        hand.lineTo(18.3, 21.5);
        painter.drawPath(hand);
        painter.setPen(linePen(color, 1.6));
        // Qt counts arc angles in sixteenths of a degree, anticlockwise from three o'clock: this
        // one runs from 20 to 160 degrees, centred over the top. Both arcs share the centre (11.9,
        // 6.1).
        painter.drawArc(QRectF(8.4, 2.6, 7, 7), 20 * 16, 140 * 16);
        painter.drawArc(QRectF(6.4, 0.6, 11, 11), 25 * 16, 130 * 16);
        break;
    }
    case ScoutingIcon::close:
        painter.drawLine(QPointF(6, 6), QPointF(18, 18));
        painter.drawLine(QPointF(18, 6), QPointF(6, 18));
        break;
    case ScoutingIcon::tip: {
        painter.drawEllipse(QPointF(12, 9.5), 6, 6);
        painter.drawLine(QPointF(9.5, 18), QPointF(14.5, 18));
        painter.drawLine(QPointF(10.5, 21), QPointF(13.5, 21));
        painter.drawLine(QPointF(12, 15.5), QPointF(12, 12));
        break;
    }
    case ScoutingIcon::check:
        painter.drawPolyline(QPolygonF({QPointF(5, 12.5), QPointF(10, 17.5), QPointF(19, 7)}));
        break;
    }
    painter.restore();
}

QIcon ScoutingIcons::icon(ScoutingIcon icon, const QColor& color, int size)
{
    QIcon out;
    for (const qreal ratio : {1.0, 2.0}) {
        // For size 24 this makes pixmaps of 24 and 48 pixels. The device pixel ratio, set before
        // the painter opens, lets both be painted with the same 24-unit rectangle.
        QPixmap pixmap(QSize(size, size) * ratio);
        pixmap.setDevicePixelRatio(ratio);
        // A new pixmap's contents are undefined until filled.
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        paint(painter, QRectF(0, 0, size, size), icon, color);
        // Painting must end before the icon takes the pixmap.
        painter.end();
        out.addPixmap(pixmap);
    }
    return out;
}
