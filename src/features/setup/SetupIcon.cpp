/*
 * Paints the line icons from strokes and simple shapes in one given colour. paint() maps a 24 by
 * 24 grid onto the target box and drawOn24() draws the chosen kind in grid units. pixmap() runs
 * paint() on a transparent image, and icon() combines two such images into a normal and a disabled
 * state. Coordinates and stroke widths are therefore all in grid units, with y growing downwards.
 */
#include "features/setup/SetupIcon.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace {

// Every icon is drawn on a 24 x 24 grid and scaled to its box.
void drawOn24(QPainter& p, SetupIconKind kind, const QColor& color)
{
    // The pen width scales with the grid, so a 48 px box gets strokes 4 px wide.
    QPen pen(color, 2.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    // drawPath() fills even open paths with the current brush, so it has to be off for outlines.
    p.setBrush(Qt::NoBrush);
    // Draws a head and an open shoulder curve, sized by scale from the head's centre. At scale
    // 0.85 and headY 7.5 the curve ends at y 18.55 and reaches 5.525 to each side of cx.
    auto person = [&](qreal cx, qreal headY, qreal scale) {
        p.drawEllipse(QPointF(cx, headY), 3.2 * scale, 3.2 * scale);
        QPainterPath body;
        body.moveTo(cx - 6.5 * scale, headY + 13 * scale);
        body.cubicTo(cx - 6.5 * scale, headY + 6 * scale, cx + 6.5 * scale, headY + 6 * scale, cx + 6.5 * scale,
            headY + 13 * scale);
        p.drawPath(body);
    };
    // Draws a line with two barbs at its end, using the unit vector u along the line and n at
    // right angles to it. From (4, 8.5) to (19, 8.5), u is (1, 0) and n is (0, 1), so the barbs
    // end at (15.5, 12) and (15.5, 5).
    auto arrow = [&](QPointF from, QPointF to) {
        p.drawLine(from, to);
        const QPointF d = to - from;
        // The lower bound avoids dividing by zero when both points coincide.
        const qreal len = std::max(0.001, std::hypot(d.x(), d.y()));
        const QPointF u(d.x() / len, d.y() / len);
        const QPointF n(-u.y(), u.x());
        p.drawLine(to, to - u * 3.5 + n * 3.5);
        p.drawLine(to, to - u * 3.5 - n * 3.5);
    };

    // There is no default branch, so a kind added to the enum draws nothing until it gets a case
    // here.
    switch (kind) {
    case SetupIconKind::close:
        p.drawLine(QPointF(6, 6), QPointF(18, 18));
        p.drawLine(QPointF(18, 6), QPointF(6, 18));
        break;
    case SetupIconKind::group:
        person(8.5, 7.5, 0.85);
        person(15.5, 7.5, 0.85);
        break;
    case SetupIconKind::home: {
        QPainterPath roof;
        roof.moveTo(3, 12);
        roof.lineTo(12, 4);
        roof.lineTo(21, 12);
        p.drawPath(roof);
        p.drawRect(QRectF(6, 11, 12, 9));
        p.drawLine(QPointF(12, 20), QPointF(12, 15));
        break;
    }
    case SetupIconKind::runner:
        p.drawEllipse(QPointF(14, 4.5), 2, 2);
        p.drawLine(QPointF(13, 8), QPointF(10.5, 14)); // body
        p.drawLine(QPointF(10.5, 14), QPointF(14, 17)); // front thigh
        p.drawLine(QPointF(14, 17), QPointF(13, 21)); // front shin
        p.drawLine(QPointF(10.5, 14), QPointF(8, 18)); // back leg
        p.drawLine(QPointF(8, 18), QPointF(4.5, 18));
        p.drawLine(QPointF(12.5, 9), QPointF(16.5, 12)); // front arm
        p.drawLine(QPointF(12.5, 9), QPointF(8, 10)); // back arm
        break;
    case SetupIconKind::swapHorizontal:
        arrow(QPointF(4, 8.5), QPointF(19, 8.5));
        // The second arrow is the first one turned by 180 degrees about the grid's centre (12,
        // 12); the vertical pair follows the same rule.
        arrow(QPointF(20, 15.5), QPointF(5, 15.5));
        break;
    case SetupIconKind::swapVertical:
        arrow(QPointF(8.5, 20), QPointF(8.5, 5));
        arrow(QPointF(15.5, 4), QPointF(15.5, 19));
        break;
    case SetupIconKind::calendar:
        p.drawRoundedRect(QRectF(4, 5.5, 16, 14.5), 2, 2);
        p.drawLine(QPointF(4, 10), QPointF(20, 10));
        p.drawLine(QPointF(8.5, 3.5), QPointF(8.5, 7));
        p.drawLine(QPointF(15.5, 3.5), QPointF(15.5, 7));
        break;
    case SetupIconKind::chevronRight:
        p.drawLine(QPointF(9.5, 6), QPointF(15.5, 12));
        p.drawLine(QPointF(15.5, 12), QPointF(9.5, 18));
        break;
    case SetupIconKind::personAdd:
        person(10, 7, 1.0);
        p.drawLine(QPointF(19, 8), QPointF(19, 14));
        p.drawLine(QPointF(16, 11), QPointF(22, 11));
        break;
    case SetupIconKind::history:
        // Qt counts arc angles in sixteenths of a degree, counter-clockwise from three o'clock.
        // This one starts at 200 degrees and runs 310 clockwise to 250, leaving a 50 degree gap at
        // the lower left.
        p.drawArc(QRectF(4, 4, 16, 16), 200 * 16, -310 * 16);
        arrow(QPointF(4.2, 9.5), QPointF(4.6, 13));
        p.drawLine(QPointF(12, 8), QPointF(12, 12.5));
        p.drawLine(QPointF(12, 12.5), QPointF(15, 14.5));
        break;
    case SetupIconKind::people:
        person(8, 7, 0.9);
        p.drawEllipse(QPointF(16.5, 7.5), 2.5, 2.5);
        // A quarter circle from the top (17, 11.5) clockwise to the right (21, 15.5) suggests the
        // shoulder of a second, partly hidden figure.
        p.drawArc(QRectF(13, 11.5, 8, 8), 90 * 16, -90 * 16);
        break;
    case SetupIconKind::tune:
        for (int i = 0; i < 3; ++i) {
            // The three sliders lie at y 6, 12 and 18, with the middle knob at x 15 and the others
            // at x 9.
            const qreal y = 6 + i * 6;
            const qreal knob = i == 1 ? 15 : 9;
            p.drawLine(QPointF(4, y), QPointF(20, y));
            p.setBrush(color);
            p.drawEllipse(QPointF(knob, y), 2, 2);
            p.setBrush(Qt::NoBrush);
        }
        break;
    case SetupIconKind::scoreboard:
        p.drawRoundedRect(QRectF(3, 5, 18, 14), 2, 2);
        p.drawLine(QPointF(12, 5), QPointF(12, 19));
        p.drawLine(QPointF(6.5, 9.5), QPointF(8.5, 8.5));
        p.drawLine(QPointF(8.5, 8.5), QPointF(8.5, 15.5));
        p.drawRect(QRectF(15, 9, 3, 6));
        break;
    case SetupIconKind::timeline: {
        QPainterPath path;
        path.moveTo(3, 17);
        path.lineTo(9, 10);
        path.lineTo(14, 14);
        path.lineTo(21, 6);
        p.drawPath(path);
        // The brush is set only after the path is drawn, or the area enclosed by the open line
        // would be filled too. It can stay set, since paint() restores the painter.
        p.setBrush(color);
        for (const QPointF& dot : { QPointF(3, 17), QPointF(9, 10), QPointF(14, 14), QPointF(21, 6) })
            p.drawEllipse(dot, 1.6, 1.6);
        break;
    }
    case SetupIconKind::handshake: {
        QPainterPath left;
        left.moveTo(2, 9);
        left.lineTo(6, 7);
        left.lineTo(12, 12);
        left.lineTo(15, 15);
        p.drawPath(left);
        QPainterPath right;
        right.moveTo(22, 9);
        right.lineTo(18, 7);
        right.lineTo(13, 8);
        right.lineTo(10, 11);
        p.drawPath(right);
        p.drawLine(QPointF(9, 14), QPointF(12, 17));
        p.drawLine(QPointF(11, 13), QPointF(14, 16.5));
        p.drawLine(QPointF(6, 13), QPointF(9, 16));
        break;
    }
    case SetupIconKind::chart:
        p.drawLine(QPointF(4, 20), QPointF(20, 20));
        p.drawLine(QPointF(7, 17), QPointF(7, 11));
        p.drawLine(QPointF(12, 17), QPointF(12, 5));
        p.drawLine(QPointF(17, 17), QPointF(17, 9));
        break;
    case SetupIconKind::remove: {
        p.drawLine(QPointF(4.5, 6.5), QPointF(19.5, 6.5));
        p.drawLine(QPointF(9.5, 6.5), QPointF(10, 4));
        p.drawLine(QPointF(10, 4), QPointF(14, 4));
        p.drawLine(QPointF(14, 4), QPointF(14.5, 6.5));
        QPainterPath bin;
        // The bin's path stays open at the top, where the lid line at y 6.5 closes it.
        bin.moveTo(6.5, 6.5);
        bin.lineTo(7.5, 20);
        bin.lineTo(16.5, 20);
        bin.lineTo(17.5, 6.5);
        p.drawPath(bin);
        p.drawLine(QPointF(10.5, 10), QPointF(10.5, 16.5));
        p.drawLine(QPointF(13.5, 10), QPointF(13.5, 16.5));
        break;
    }
    case SetupIconKind::add:
        p.drawLine(QPointF(12, 5), QPointF(12, 19));
        p.drawLine(QPointF(5, 12), QPointF(19, 12));
        break;
    }
}

} // namespace

void SetupIcon::paint(QPainter& painter, const QRectF& box, SetupIconKind kind, const QColor& color)
{
    // Saving and restoring keeps the caller's transform, pen, brush and render hints unchanged.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(box.topLeft());
    // The scaling follows the translation, so the box's own position is not scaled: in a 48 px box
    // at (10, 10), grid point (6, 6) lands on (22, 22). A box that is not square stretches the
    // icon.
    painter.scale(box.width() / 24.0, box.height() / 24.0);
    drawOn24(painter, kind, color);
    painter.restore();
}

QPixmap SetupIcon::pixmap(SetupIconKind kind, const QColor& color, int size, qreal devicePixelRatio)
{
    // Size is in logical pixels: 24 at a ratio of 2 allocates 48 by 48 device pixels, while the
    // painter below still works in a 24 by 24 box.
    QPixmap pm(QSize(size, size) * devicePixelRatio);
    pm.setDevicePixelRatio(devicePixelRatio);
    // A new pixmap's content is undefined, so it must be cleared before anything is painted.
    pm.fill(Qt::transparent);
    QPainter painter(&pm);
    paint(painter, QRectF(0, 0, size, size), kind, color);
    return pm;
}

QIcon SetupIcon::icon(SetupIconKind kind, const QColor& color, int size)
{
    QIcon icon;
    icon.addPixmap(pixmap(kind, color, size), QIcon::Normal);
    // The disabled image has a fixed grey, whatever colour was asked for.
    icon.addPixmap(pixmap(kind, QColor(0xB0, 0xBE, 0xC5), size), QIcon::Disabled);
    return icon;
}
