/*
 * Paints the court and the ball paths over it, both measured from the same area size.
 * CourtGeometry converts fractions of the area into pixels, paintCourt lays down surround, field
 * and lines, and paintTrajectories adds the arrows with the helpers in the court namespace. Each
 * painting function puts its changes between save and restore, so the caller's pen, brush and
 * hints survive. Line widths and corner radii of the court are fixed, while those of the arrows
 * follow the given scale.
 */
#include "logic/court/CourtPainter.h"

#include <QPainter>
#include <QPainterPath>
#include <cmath>

namespace {

const QColor kBackground(0xB8, 0xC0, 0xC7);
const QColor kField(0xE0, 0x8A, 0x3C);

double finiteOr(double value, double fallback) { return std::isfinite(value) ? value : fallback; }

QColor withOpacity(QColor color, double opacity)
{
    color.setAlphaF(float(opacity));
    return color;
}

} // namespace

// An area of 300 by 500 gives a field from (42, 30) to (258, 470), that is 216 by 440.
QRectF CourtGeometry::courtRect(const QSizeF& size)
{
    const double w = size.width();
    const double h = size.height();
    return QRectF(QPointF(kFieldLeft * w, kFieldTop * h), QPointF(kFieldRight * w, kFieldBottom * h));
}

// The product is tested rather than its factors, so an infinite width times 0, which is NaN, also
// becomes 0. Nothing is clamped: x = 1.2 in an area 200 wide gives 240.
QPointF CourtGeometry::toPixels(const QSizeF& size, double x, double y)
{
    return QPointF(finiteOr(x * size.width(), 0.0), finiteOr(y * size.height(), 0.0));
}

void paintCourt(QPainter& painter, const QSizeF& size)
{
    // A collapsed area has nothing to show, and its shrunken boundary would be a
    // rectangle of negative size.
    if (!(size.width() > 0 && size.height() > 0))
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);

    painter.setPen(Qt::NoPen);
    painter.setBrush(kBackground);
    painter.drawRoundedRect(QRectF(QPointF(0, 0), size), 8, 8);

    const QRectF field = CourtGeometry::courtRect(size);
    painter.setBrush(kField);
    painter.drawRoundedRect(field, 4, 4);

    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(Qt::white, 2));
    // A pen 2 wide is centred on its path, so moving the rectangle in by 1 keeps the whole line
    // inside the field.
    painter.drawRoundedRect(field.adjusted(1, 1, -1, -1), 4, 4);

    const double netY = field.top() + field.height() / 2;
    // Butt ends: the lines stop exactly at the field's side edges.
    painter.setPen(QPen(Qt::white, 3, Qt::SolidLine, Qt::FlatCap));
    painter.drawLine(QPointF(field.left(), netY), QPointF(field.right(), netY));

    painter.setPen(QPen(withOpacity(Qt::white, 0.55), 1, Qt::SolidLine, Qt::FlatCap));
    const double third = field.height() / 3;
    painter.drawLine(QPointF(field.left(), field.top() + third), QPointF(field.right(), field.top() + third));
    painter.drawLine(QPointF(field.left(), field.bottom() - third), QPointF(field.right(), field.bottom() - third));

    painter.restore();
}

namespace court {

void paintDashed(QPainter& painter, QPointF from, QPointF to, const QColor& color, double width)
{
    const double dx = to.x() - from.x();
    const double dy = to.y() - from.y();
    const double length = std::hypot(dx, dy);
    // The negated test also catches NaN. A zero length would divide by zero below, and an infinite
    // one would keep the loop running forever.
    if (!(length > 0) || !std::isfinite(length))
        return;
    QPen pen(color, width);
    pen.setCapStyle(Qt::RoundCap);
    painter.save();
    painter.setPen(pen);
    const QPointF unit(dx / length, dy / length);
    // A length of 30 gives dashes 0 to 8, 13 to 21 and 26 to 30. The round caps reach half the pen
    // width past both ends, so with width 2 a full dash looks about 10 long and the gap about 3.
    for (double t = 0; t < length; t += 13)
        painter.drawLine(from + unit * t, from + unit * std::min(t + 8, length));
    painter.restore();
}

void paintHead(QPainter& painter, QPointF from, QPointF to, const QColor& color, double size)
{
    // For two equal points atan2 gives 0, so a flight without length still gets a head, pointing
    // right.
    const double theta = std::atan2(to.y() - from.y(), to.x() - from.x());
    QPainterPath path;
    path.moveTo(to);
    // With theta 0 and size 9 the two back corners lie about 7.9 behind the tip and 4.3 to either
    // side.
    path.lineTo(to - size * QPointF(std::cos(theta - 0.5), std::sin(theta - 0.5)));
    path.lineTo(to - size * QPointF(std::cos(theta + 0.5), std::sin(theta + 0.5)));
    path.closeSubpath();
    painter.save();
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    painter.drawPath(path);
    painter.restore();
}

} // namespace court

void paintTrajectories(QPainter& painter, const QSizeF& size, const std::vector<TrajectoryShot>& shots, double scale)
{
    // Every point of a collapsed area would land on its corner.
    if (!(size.width() > 0 && size.height() > 0))
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    for (const auto& shot : shots) {
        const QPointF a = CourtGeometry::toPixels(size, shot.main.sx, shot.main.sy);
        const QPointF b = CourtGeometry::toPixels(size, shot.main.ex, shot.main.ey);
        QPen line(withOpacity(shot.color, 0.85), 2.5 * scale);
        line.setCapStyle(Qt::RoundCap);
        painter.setPen(line);
        painter.drawLine(a, b);

        // Without this the line's pen would outline the dot and enlarge it. The opaque dot and
        // head go on after the translucent line so that they lie over it.
        painter.setPen(Qt::NoPen);
        painter.setBrush(shot.color);
        painter.drawEllipse(a, 3 * scale, 3 * scale);
        court::paintHead(painter, a, b, shot.color, 9 * scale);

        if (shot.second) {
            const QPointF c = CourtGeometry::toPixels(size, shot.second->sx, shot.second->sy);
            const QPointF d = CourtGeometry::toPixels(size, shot.second->ex, shot.second->ey);
            court::paintDashed(painter, c, d, withOpacity(shot.color, 0.7), 2 * scale);
            court::paintHead(painter, c, d, shot.color, 8 * scale);
        }
    }
    painter.restore();
}
