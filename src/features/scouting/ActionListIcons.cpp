/*
 * Paints the action list's icons with QPainter calls instead of loading image files. icon() asks
 * pixmap() for two densities, and pixmap() prepares a transparent bitmap, scales the painter and
 * lets drawOnGrid() draw the shape. Coordinates in drawOnGrid() are therefore grid units from 0 to
 * 24, whatever the final size.
 */
#include "features/scouting/ActionListIcons.h"

#include <QPainter>
#include <QPainterPath>

namespace {

void drawOnGrid(QPainter& p, ActionListIcon kind, const QColor& color)
{
    // The width is in grid units as well, so strokes grow with the icon: 2 pixels at size 24, 4 at
    // size 48.
    QPen pen(color, 2.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    switch (kind) {
    case ActionListIcon::bin:
        p.drawLine(QPointF(4, 6.5), QPointF(20, 6.5));
        p.drawPolyline(QPolygonF({ { 9, 6.5 }, { 9.5, 3.5 }, { 14.5, 3.5 }, { 15, 6.5 } }));
        p.drawPolyline(QPolygonF({ { 6, 6.5 }, { 7, 20.5 }, { 17, 20.5 }, { 18, 6.5 } }));
        p.drawLine(QPointF(10, 10.5), QPointF(10.3, 17));
        p.drawLine(QPointF(14, 10.5), QPointF(13.7, 17));
        break;
    case ActionListIcon::clock:
        p.drawEllipse(QPointF(12, 12), 9, 9);
        p.drawPolyline(QPolygonF({ { 12, 6.5 }, { 12, 12 }, { 15.5, 14 } }));
        break;
    case ActionListIcon::play: {
        QPainterPath path;
        path.moveTo(7.5, 4.5);
        path.lineTo(19.5, 12);
        path.lineTo(7.5, 19.5);
        path.closeSubpath();
        // This shape is filled; the other kinds keep the empty brush and are drawn as lines.
        p.setBrush(color);
        p.drawPath(path);
        break;
    }
    case ActionListIcon::chatBubble: {
        QPainterPath path;
        path.addRoundedRect(QRectF(3, 4, 18, 13), 3.5, 3.5);
        p.drawPath(path);
        p.drawPolyline(QPolygonF({ { 8, 17 }, { 7, 21 }, { 12.5, 17 } }));
        p.drawLine(QPointF(7.5, 9), QPointF(16.5, 9));
        p.drawLine(QPointF(7.5, 12.5), QPointF(13.5, 12.5));
        break;
    }
    case ActionListIcon::filterOff:
        p.drawPolyline(
            QPolygonF({ { 3.5, 5 }, { 20.5, 5 }, { 14, 12.5 }, { 14, 19 }, { 10, 20.5 }, { 10, 12.5 }, { 3.5, 5 } }));
        p.drawLine(QPointF(3, 3), QPointF(21, 21));
        break;
    case ActionListIcon::tips:
        // Qt counts arc angles in sixteenths of a degree, counter-clockwise from three o'clock.
        // The arc runs from -30 to 210 degrees and leaves the bottom open, ending near (17.6,
        // 12.3) and (6.4, 12.3), close to where the polyline below starts and ends.
        p.drawArc(QRectF(5.5, 2.5, 13, 13), -30 * 16, 240 * 16);
        p.drawPolyline(
            QPolygonF({ { 7.1, 12.3 }, { 9.5, 15 }, { 9.5, 17.5 }, { 14.5, 17.5 }, { 14.5, 15 }, { 16.9, 12.3 } }));
        p.drawLine(QPointF(10, 20.5), QPointF(14, 20.5));
        break;
    case ActionListIcon::close:
        p.drawLine(QPointF(6, 6), QPointF(18, 18));
        p.drawLine(QPointF(18, 6), QPointF(6, 18));
        break;
    }
}

} // namespace

QPixmap ActionListIcons::pixmap(ActionListIcon kind, const QColor& color, int size, qreal devicePixelRatio)
{
    // Size 22 at ratio 2 gives a 44 pixel bitmap. Once the ratio is set the painter works in
    // logical units, so the scale below uses 22 / 24 and not 44 / 24.
    QPixmap pixmap(QSize(size, size) * devicePixelRatio);
    pixmap.setDevicePixelRatio(devicePixelRatio);
    // A new QPixmap has undefined content, so it must be cleared before painting.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.scale(size / 24.0, size / 24.0);
    drawOnGrid(painter, kind, color);
    return pixmap;
}

QIcon ActionListIcons::icon(ActionListIcon kind, const QColor& color, int size)
{
    // Holds a bitmap for ordinary and for double density screens, from which QIcon picks the
    // fitting one.
    QIcon icon;
    icon.addPixmap(pixmap(kind, color, size, 1.0));
    icon.addPixmap(pixmap(kind, color, size, 2.0));
    return icon;
}
