/*
 * Draws a player's shots over the shared court drawing, either as arrows from start to end or as
 * rated dots at the landing points. Both methods save the painter, draw the court first and the
 * shots on top in list order, then restore the painter, so a later shot covers an earlier one.
 * Trajectory coordinates are fractions of the picture size, turned into pixels by one helper.
 */
#include "logic/players/PlayerShotMapPainter.h"

#include "logic/court/CourtPainter.h"
#include "logic/players/PlayerRatingColors.h"

#include <QFont>
#include <QPainter>
#include <QPainterPath>
#include <QtMath>

namespace {

constexpr qreal kLineWidth = 2.5;
constexpr qreal kStartDot = 3;
constexpr qreal kHeadLength = 9;
constexpr qreal kHeadAngle = 0.5;
constexpr qreal kSecondWidth = 2;
constexpr qreal kDash = 5;
constexpr qreal kDashStep = 9;

QPointF scaled(const QSizeF& size, double x, double y)
{
    // A fraction of 0.5 on a 300 wide picture lands at 150.
    return QPointF(x * size.width(), y * size.height());
}

QColor withAlpha(QColor c, qreal opacity)
{
    c.setAlphaF(float(opacity));
    return c;
}

void paintSecond(QPainter& painter, QPointF from, QPointF to, const QColor& color)
{
    const QLineF line(from, to);
    const qreal length = line.length();
    // A flight without length, or with a NaN coordinate, draws nothing.
    if (!(length > 0))
        return;
    QPen pen(withAlpha(color, 0.70), kSecondWidth, Qt::SolidLine, Qt::RoundCap);
    painter.setPen(pen);
    // Each dash is 5 long and a new one starts every 9, the last being cut at the end point: a
    // length of 20 gives 0-5, 9-14 and 18-20.
    for (qreal d = 0; d < length; d += kDashStep)
        painter.drawLine(line.pointAt(d / length), line.pointAt(std::min(d + kDash, length) / length));
}

} // namespace

qreal PlayerShotMapPainter::dotRadius(size_t actionCount)
{
    return actionCount <= size_t(kLargeDotLimit) ? kLargeDot : kSmallDot;
}

void PlayerShotMapPainter::paintArrows(QPainter& painter, const QSizeF& size, const std::vector<ActionPtr>& actions)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    paintCourt(painter, size);
    for (const ActionPtr& action : actions) {
        if (!action->trajectory)
            continue;
        const Trajectory& t = *action->trajectory;
        const QPointF s = scaled(size, t.sx, t.sy);
        const QPointF e = scaled(size, t.ex, t.ey);
        const QColor c = PlayerRatingColors::of(action->evaluation);

        painter.setPen(QPen(withAlpha(c, 0.85), kLineWidth, Qt::SolidLine, Qt::RoundCap));
        painter.drawLine(s, e);
        painter.setPen(Qt::NoPen);
        painter.setBrush(c);
        painter.drawEllipse(s, kStartDot, kStartDot);

        // The angle is taken from the scaled points, so the head follows the drawn line even when
        // the court is not square. Equal points give an angle of 0, a head pointing right.
        const qreal theta = qAtan2(e.y() - s.y(), e.x() - s.x());
        QPainterPath head;
        head.moveTo(e);
        // The two back corners lie 9 from the tip, 0.5 rad to either side of the line. For a shot
        // going right they are about 7.9 behind the tip and 4.3 above and below it.
        head.lineTo(e - kHeadLength * QPointF(qCos(theta - kHeadAngle), qSin(theta - kHeadAngle)));
        head.lineTo(e - kHeadLength * QPointF(qCos(theta + kHeadAngle), qSin(theta + kHeadAngle)));
        head.closeSubpath();
        painter.fillPath(head, c);

        if (action->trajectory2) {
            const Trajectory& t2 = *action->trajectory2;
            paintSecond(painter, scaled(size, t2.sx, t2.sy), scaled(size, t2.ex, t2.ey), c);
        }
    }
    painter.restore();
}

void PlayerShotMapPainter::paintDots(QPainter& painter, const QSizeF& size, const std::vector<ActionPtr>& actions)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    paintCourt(painter, size);
    const qreal r = dotRadius(actions.size());
    QFont font(QStringLiteral("Roboto"));
    // A radius of 9 gives a 9 pixel font and 7 gives 7; the lower bound of 1 is there because Qt
    // rejects a pixel size of 0.
    font.setPixelSize(std::max(1, qRound(0.95 * r)));
    font.setWeight(QFont::ExtraBold);
    painter.setFont(font);
    painter.setLayoutDirection(Qt::LeftToRight);
    for (const ActionPtr& action : actions) {
        if (!action->trajectory)
            continue;
        const QPointF p = scaled(size, action->trajectory->ex, action->trajectory->ey);
        const QColor c = PlayerRatingColors::of(action->evaluation);
        // Pen and brush are set anew for each dot, since the ring and the symbol of the previous
        // one leave them changed.
        painter.setPen(Qt::NoPen);
        painter.setBrush(c);
        painter.drawEllipse(p, r, r);
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(withAlpha(Qt::white, 0.60), 1));
        painter.drawEllipse(p, r, r);
        painter.setPen(action->evaluation == Evaluation::minus ? QColor::fromRgb(0xFF3E2723) : QColor(Qt::white));
        // The text box is the square around the disc, so centring in it centres the symbol on the
        // landing point.
        painter.drawText(QRectF(p.x() - r, p.y() - r, 2 * r, 2 * r), Qt::AlignCenter,
            evaluationSymbol(action->evaluation));
    }
    painter.restore();
}
