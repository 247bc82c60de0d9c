/*
 * Draws a small court from a GuideCourt::Spec whose points are fractions, so one spec fits any
 * size. paintEvent works out the largest area of the right proportion and hands it to the static
 * paint, which needs no widget and can draw with any painter. paint lays the parts over each other
 * from floor to magnifier and uses arrow for the shots and for the ball's path.
 */
#include "features/tutorial/GuideCourt.h"

#include "features/tutorial/GuideArt.h"

#include <QPainter>
#include <QPainterPath>
#include <cmath>

namespace {

const QColor kFloor(0xFF, 0xE0, 0xB2);
const QColor kNet(0x45, 0x5A, 0x64);

// On a drawing of 324 by 240 the point (0.5, 0.25) becomes (162, 60).
QPointF scaled(QPointF point, const QSizeF& size)
{
    return QPointF(point.x() * size.width(), point.y() * size.height());
}

} // namespace

GuideCourt::GuideCourt(Spec spec, QWidget* parent) : QWidget(parent), spec_(std::move(spec))
{
    setObjectName(QStringLiteral("guide-court"));
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    // 135 by 100 has the same proportion as kAspect, so the court is not distorted at its
    // smallest.
    setMinimumSize(135, 100);
}

// A width of 324 gives 324 / 1.35 = 240, which is also the height in sizeHint().
int GuideCourt::heightForWidth(int width) const
{
    return qRound(width / kAspect);
}

QSize GuideCourt::sizeHint() const
{
    return QSize(324, heightForWidth(324));
}

void GuideCourt::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // The layout may hand over more height than the proportion asks: the court keeps
    // its proportion at the top of the space.
    const qreal w = width();
    const qreal h = std::min<qreal>(height(), w / kAspect);
    paint(painter, QSizeF(w, h), spec_);
}

void GuideCourt::arrow(QPainter& painter, QPointF from, QPointF to, const QColor& colour, qreal width)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    QPen pen(colour, width);
    pen.setCapStyle(Qt::RoundCap);
    painter.setPen(pen);
    // A line of no length is drawn as the dot its rounded ends make.
    if (from == to)
        painter.drawPoint(from);
    else
        painter.drawLine(from, to);
    const QPointF d = to - from;
    const qreal length = std::hypot(d.x(), d.y());
    if (length > 0) {
        // u points along the line and n across it, both of length 1. For a line from (0, 0) to
        // (20, 0) the head has its tip at (20, 0) and its other corners at (8, 6) and (8, -6).
        // Dividing needs a length above zero, hence the test.
        const QPointF u = d / length;
        const QPointF n(-u.y(), u.x());
        QPainterPath head;
        head.moveTo(to);
        head.lineTo(to - 12 * u + 6 * n);
        head.lineTo(to - 12 * u - 6 * n);
        head.closeSubpath();
        painter.fillPath(head, colour);
    }
    painter.restore();
}

// The order of the steps is the stacking order: later parts cover earlier ones. Painter settings
// are saved first and restored at the end, so the caller's remain as they were.
void GuideCourt::paint(QPainter& painter, const QSizeF& size, const Spec& spec)
{
    const qreal w = size.width();
    const qreal h = size.height();
    const qreal m = kMargin;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);

    painter.setPen(Qt::NoPen);
    painter.setBrush(kFloor);
    painter.drawRoundedRect(QRectF(0, 0, w, h), 8, 8);

    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(Qt::white, 2.5));
    painter.drawRect(QRectF(QPointF(m, m), QPointF(w - m, h - m)));
    painter.setPen(QPen(kNet, 4));
    painter.drawLine(QPointF(m, h / 2), QPointF(w - m, h / 2));
    painter.setPen(QPen(Qt::white, 1.5));
    painter.drawLine(QPointF(m, 0.28 * h), QPointF(w - m, 0.28 * h));
    painter.drawLine(QPointF(m, 0.72 * h), QPointF(w - m, 0.72 * h));

    if (spec.cell) {
        const int column = *spec.cell % 3;
        const int row = *spec.cell / 3;
        const qreal cellWidth = (w - 2 * m) / 3;
        // The upper half without its margin is split into two rows. At 324 by 240 a cell is 104
        // wide and 57 high, so cell 4 (column 1, row 1) starts at (110, 63).
        const qreal cellHeight = (h / 2 - m) / 2;
        const QRectF cell(m + column * cellWidth, m + row * cellHeight, cellWidth, cellHeight);
        painter.fillRect(cell, GuideArt::tint(spec.colour, 0.35));
        if (spec.cellLabel) {
            QFont font = painter.font();
            font.setPixelSize(15);
            font.setWeight(QFont::Black);
            painter.setFont(font);
            painter.setPen(spec.colour);
            painter.setLayoutDirection(Qt::LeftToRight);
            // Far larger than the cell but with the same centre, so a long label stays centred and
            // is neither wrapped early nor cut.
            const QRectF around(cell.center().x() - 200, cell.center().y() - 50, 400, 100);
            painter.drawText(around, Qt::AlignCenter | Qt::TextDontClip, *spec.cellLabel);
        }
    }

    painter.setPen(Qt::NoPen);
    painter.setBrush(GuideArt::tint(spec.colour, 0.8));
    for (const QPointF& spot : spec.spots)
        painter.drawEllipse(scaled(spot, size), 5, 5);

    for (const Arrow& each : spec.arrows)
        arrow(painter, scaled(each.from, size), scaled(each.to, size), each.colour, 2.5);

    if (spec.ball) {
        const QPointF ball = scaled(*spec.ball, size);
        painter.setPen(Qt::NoPen);
        painter.setBrush(spec.colour);
        painter.drawEllipse(ball, 7, 7);
        if (spec.target)
            arrow(painter, ball, scaled(*spec.target, size), spec.colour, 3.5);
    }

    if (spec.lens) {
        // Lifted 52 above the point: with a radius of 34 the circle ends 18 above it and leaves a
        // ball of radius 7 uncovered.
        const QPointF c = scaled(*spec.lens, size) - QPointF(0, 52);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Qt::white);
        painter.drawEllipse(c, 34, 34);
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(spec.colour, 3));
        painter.drawEllipse(c, 34, 34);
        painter.setPen(QPen(spec.colour, 1.5));
        painter.drawLine(c - QPointF(14, 0), c + QPointF(14, 0));
        painter.drawLine(c - QPointF(0, 14), c + QPointF(0, 14));
        painter.setPen(Qt::NoPen);
        painter.setBrush(spec.colour);
        painter.drawEllipse(c, 4, 4);
    }
    painter.restore();
}
