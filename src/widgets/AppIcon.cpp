/*
 * Draws the icons as vector strokes and shapes on a fixed grid and offers them at three levels.
 * paint() maps the grid onto a box of an existing painter, pixmap() calls it on a transparent
 * image, and icon() bundles two such pixmaps. No state is kept between calls, so each request
 * paints again.
 */
#include "widgets/AppIcon.h"

#include <QPainter>
#include <QPainterPath>

namespace {

// Every icon is drawn on a 24 x 24 grid and scaled to the box it is given.
void drawOnGrid(QPainter& p, AppIconKind kind, const QColor& color)
{
    // Pen widths are grid units too and scale with the icon: 2.2 becomes 4.4 px in a 48 px box.
    QPen pen(color, 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    switch (kind) {
    case AppIconKind::check:
        p.drawPolyline(QPolygonF({{5, 12.5}, {9.5, 17}, {19, 7.5}}));
        break;
    case AppIconKind::exclamation:
        pen.setWidthF(3);
        // The painter holds its own copy of the pen, so a changed width takes effect only once the
        // pen is set again.
        p.setPen(pen);
        p.drawLine(QPointF(12, 4.5), QPointF(12, 14));
        // Dots are filled without a pen; an outline would enlarge them by half its width.
        p.setPen(Qt::NoPen);
        p.setBrush(color);
        p.drawEllipse(QPointF(12, 19.2), 1.9, 1.9);
        break;
    case AppIconKind::info:
        p.drawEllipse(QPointF(12, 12), 9, 9);
        p.drawLine(QPointF(12, 11), QPointF(12, 16.5));
        p.setPen(Qt::NoPen);
        p.setBrush(color);
        p.drawEllipse(QPointF(12, 7.7), 1.3, 1.3);
        break;
    case AppIconKind::warning: {
        QPainterPath path;
        path.moveTo(12, 2.5);
        path.lineTo(22.5, 21);
        path.lineTo(1.5, 21);
        path.closeSubpath();
        p.setPen(Qt::NoPen);
        p.setBrush(color);
        p.drawPath(path);
        // The mark is white whatever the icon's colour and has to come after the filled triangle,
        // which would cover it otherwise.
        QPen mark(Qt::white, 2.2, Qt::SolidLine, Qt::RoundCap);
        p.setPen(mark);
        p.drawLine(QPointF(12, 9), QPointF(12, 14.2));
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        p.drawEllipse(QPointF(12, 17.5), 1.25, 1.25);
        break;
    }
    case AppIconKind::checkCircle:
        p.drawEllipse(QPointF(12, 12), 9, 9);
        p.drawPolyline(QPolygonF({{7.5, 12.3}, {10.6, 15.3}, {16.5, 9.2}}));
        break;
    case AppIconKind::add:
        p.drawLine(QPointF(12, 5), QPointF(12, 19));
        p.drawLine(QPointF(5, 12), QPointF(19, 12));
        break;
    case AppIconKind::remove:
        p.drawLine(QPointF(5, 12), QPointF(19, 12));
        break;
    case AppIconKind::expand:
        p.drawPolyline(QPolygonF({{7, 9.5}, {12, 14.5}, {17, 9.5}}));
        break;
    case AppIconKind::arrowBack:
        p.drawLine(QPointF(5, 12), QPointF(19.5, 12));
        p.drawPolyline(QPolygonF({{11, 5.5}, {4.5, 12}, {11, 18.5}}));
        break;
    case AppIconKind::list:
        // Each row needs a stroked line and a filled dot, so pen and brush are switched for the
        // dot and put back for the next row's line.
        for (qreal y : {7.0, 12.0, 17.0}) {
            p.drawLine(QPointF(9, y), QPointF(20, y));
            p.setPen(Qt::NoPen);
            p.setBrush(color);
            p.drawEllipse(QPointF(5, y), 1.3, 1.3);
            p.setPen(pen);
            p.setBrush(Qt::NoBrush);
        }
        break;
    case AppIconKind::devices:
        // A thinner stroke keeps the two small outlines from filling up.
        pen.setWidthF(1.8);
        p.setPen(pen);
        p.drawRoundedRect(QRectF(2.5, 5, 13, 10), 1.2, 1.2);
        p.drawLine(QPointF(1.5, 18), QPointF(15.5, 18));
        p.drawRoundedRect(QRectF(16.5, 8, 5.5, 11), 1.2, 1.2);
        break;
    case AppIconKind::editNote:
        p.drawLine(QPointF(4, 7), QPointF(14, 7));
        p.drawLine(QPointF(4, 11.5), QPointF(12, 11.5));
        // The third line stops at 8 to leave the lower right corner to the pencil, whose outline
        // is the five segments that follow, ending where they began at (11, 19).
        p.drawLine(QPointF(4, 16), QPointF(8, 16));
        p.drawLine(QPointF(11, 19), QPointF(19.5, 10.5));
        p.drawLine(QPointF(19.5, 10.5), QPointF(21.5, 12.5));
        p.drawLine(QPointF(21.5, 12.5), QPointF(13, 21));
        p.drawLine(QPointF(13, 21), QPointF(11, 21));
        p.drawLine(QPointF(11, 21), QPointF(11, 19));
        break;
    case AppIconKind::analytics:
        p.drawRoundedRect(QRectF(3, 3, 18, 18), 2, 2);
        p.drawLine(QPointF(8, 16.5), QPointF(8, 12));
        p.drawLine(QPointF(12, 16.5), QPointF(12, 7.5));
        p.drawLine(QPointF(16, 16.5), QPointF(16, 10));
        break;
    }
}

} // namespace

void AppIcon::paint(QPainter& painter, const QRectF& box, AppIconKind kind, const QColor& color)
{
    // Restoring at the end returns the caller's transform, pen, brush and render hints unchanged.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    // The move has to precede the scaling, or the offset would be scaled as well. For a 48 x 48
    // box at (10, 10) the grid centre (12, 12) lands on 10 + 12 * 2 = 34 in both directions. A box
    // that is not square stretches the icon.
    painter.translate(box.topLeft());
    painter.scale(box.width() / 24.0, box.height() / 24.0);
    drawOnGrid(painter, kind, color);
    painter.restore();
}

QPixmap AppIcon::pixmap(AppIconKind kind, const QColor& color, int size, qreal devicePixelRatio)
{
    QPixmap pixmap(QSize(size, size) * devicePixelRatio);
    // Set before the painter starts, so drawing uses logical units: size 24 at ratio 2 holds 48 x
    // 48 pixels but is still painted as a 24 x 24 box.
    pixmap.setDevicePixelRatio(devicePixelRatio);
    // A new pixmap has undefined content, so it must be cleared before an icon that leaves most of
    // it untouched.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    paint(painter, QRectF(0, 0, size, size), kind, color);
    return pixmap;
}

QIcon AppIcon::icon(AppIconKind kind, const QColor& color, int size)
{
    QIcon icon;
    // Pixmaps for ratios 1 and 2 let QIcon choose the one that suits the screen; size 24 yields 24
    // and 48 pixels.
    icon.addPixmap(pixmap(kind, color, size, 1.0));
    icon.addPixmap(pixmap(kind, color, size, 2.0));
    return icon;
}
