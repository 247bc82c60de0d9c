/*
 * Computes the slots, value tags and press selection of a trend chart and paints it. The width is
 * split evenly among the matches, and the same slot width serves painting and finding the pressed
 * match. Painting goes from back to front: selection shade, bars, points line, errors line.
 * Heights are scaled by the largest action count, with y growing downwards.
 */
#include "logic/players/PlayerTrendChart.h"

#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <algorithm>
#include <cmath>

namespace {

constexpr qreal kBarShare = 0.55;
constexpr qreal kBarRadius = 3;
constexpr qreal kLineWidth = 2;
constexpr qreal kDotRadius = 3.5;

void drawLine(QPainter& painter, const std::vector<QPointF>& points, const QColor& color)
{
    // A single match has no line to draw and shows just its dot.
    if (points.size() >= 2) {
        QPen pen(color, kLineWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        painter.drawPolyline(QPolygonF(QList<QPointF>(points.begin(), points.end())));
    }
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    for (const QPointF& p : points)
        painter.drawEllipse(p, kDotRadius, kDotRadius);
}

} // namespace

qreal PlayerTrendChart::slotWidth(qreal width, int rows)
{
    return rows > 0 ? width / rows : 0.0;
}

int PlayerTrendChart::scaleMax(const std::vector<PlayerMatchStat>& rows)
{
    if (rows.empty())
        return 1;
    // Rows that all have 0 actions give 0 here, unlike the 1 for no rows.
    int max = 0;
    for (const PlayerMatchStat& r : rows)
        max = std::max(max, r.totalActions());
    return max;
}

qreal PlayerTrendChart::tagTop(int value, int max)
{
    const qreal lift = max > 0 ? kHeight * value / max : 0.0;
    // Value 10 on a scale of 40 lifts 32.5, so the tag's top is 130 - 32.5 - 18 = 79.5. The
    // largest value would give -18 and is held at 0. Tags line up with the drawing when it is
    // painted at the fixed chart height.
    return std::clamp(kHeight - lift - kTagLift, 0.0, kTagMaxTop);
}

std::optional<int> PlayerTrendChart::selectionAfterPress(
    qreal x, qreal width, int rows, std::optional<int> selected)
{
    if (rows < 1)
        return selected;
    const qreal slot = slotWidth(width, rows);
    // With 7 rows over 350 a slot is 50 wide, so x = 120 gives index 2. A press at x = 350 would
    // give 7 and is clamped to 6, a negative x to 0.
    const int index = slot > 0 ? std::clamp(int(std::floor(x / slot)), 0, rows - 1) : 0;
    if (selected == index)
        return std::nullopt;
    return index;
}

void PlayerTrendChart::paint(
    QPainter& painter, const QSizeF& size, const std::vector<PlayerMatchStat>& rows, std::optional<int> selected)
{
    // Zero stands for both no rows and no actions, so the early return also guards the divisions
    // by the row count and the maximum below.
    const int max = rows.empty() ? 0 : scaleMax(rows);
    if (max <= 0)
        return;
    const qreal w = size.width();
    const qreal h = size.height();
    const int n = int(rows.size());
    const qreal s = w / n;

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // A selection left over from a longer list is out of range and shades nothing.
    if (selected && *selected >= 0 && *selected < n) {
        QColor shade = QColor::fromRgb(kSelectionColor);
        shade.setAlphaF(0.10f);
        painter.fillRect(QRectF(*selected * s, 0, s, h), shade);
    }

    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor::fromRgb(kBarColor));
    for (int i = 0; i < n; ++i) {
        const qreal barHeight = qreal(rows[size_t(i)].totalActions()) / max * h;
        // The bar takes 55 % of the slot and is centred: a slot of 50 gives a bar of 27.5 with
        // 11.25 free on each side.
        const QRectF bar(i * s + (1 - kBarShare) * s / 2, h - barHeight, kBarShare * s, barHeight);
        painter.drawRoundedRect(bar, kBarRadius, kBarRadius);
    }

    std::vector<QPointF> points;
    std::vector<QPointF> errors;
    for (int i = 0; i < n; ++i) {
        const qreal x = i * s + s / 2;
        points.emplace_back(x, h - qreal(rows[size_t(i)].points) / max * h);
        errors.emplace_back(x, h - qreal(rows[size_t(i)].errors) / max * h);
    }
    // The errors are drawn last, so they cover the points where both values are equal.
    drawLine(painter, points, QColor::fromRgb(kPointsColor));
    drawLine(painter, errors, QColor::fromRgb(kErrorsColor));
    painter.restore();
}
