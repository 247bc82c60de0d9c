/*
 * Paints the dark summary band of the match with three figures side by side: points, attack
 * efficiency and errors. The constructor turns the totals into finished texts and lays the band
 * out, so painting only places strings. Layout and paint take their sizes from the same metrics,
 * which keeps the height in step with the text drawn in it.
 */
#include "logic/stats/StatsSummaryRenderer.h"

#include "l10n/AppLocalizations.h"
#include "logic/stats/StatsFormat.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

namespace {

constexpr QRgb kBackground = 0xFF263238;
constexpr QRgb kPointsColor = 0xFF69F0AE;
// The attack efficiency keeps its orange even when negative.
constexpr QRgb kEfficiencyColor = 0xFFFFAB40;
constexpr QRgb kErrorsColor = 0xFFFF5252;
constexpr qreal kCornerRadius = 20;
constexpr qreal kLabelValueGap = 2;

struct Metrics {
    qreal labelSize;
    qreal valueSize;
    qreal top;
    qreal bottom;
};

Metrics metricsFor(bool compact)
{
    // The values are label size, value size, top and bottom space, in that order.
    return compact ? Metrics { 10, 18, 6, 10 } : Metrics { 11, 24, 12, 18 };
}

QFont makeFont(const QString& family, qreal pixelSize, QFont::Weight weight)
{
    QFont f(family);
    f.setPixelSize(int(std::lround(pixelSize)));
    f.setWeight(weight);
    return f;
}

} // namespace

StatsSummaryRenderer::StatsSummaryRenderer(
    const TeamStats& match, const AppLocalizations& texts, bool compact, QString fontFamily)
    : compact_(compact)
    , fontFamily_(std::move(fontFamily))
{
    // The figures are stored as text, so totals that change later need a new renderer.
    items_ = {
        { texts.statsSummaryPoints(), QString::number(match.totalPoints), kPointsColor },
        { QStringLiteral("EFF(A)"), StatsFormat::percentText(match.efficiencyOf(Skill::attack)), kEfficiencyColor },
        { QStringLiteral("ERR(ETN)"), QString::number(match.etn), kErrorsColor },
    };
    // A provisional width, so that the size is valid before the caller lays the band out.
    layout(400);
}

QSizeF StatsSummaryRenderer::layout(qreal width)
{
    const Metrics m = metricsFor(compact_);
    const QFontMetricsF label(makeFont(fontFamily_, m.labelSize, QFont::Normal));
    const QFontMetricsF value(makeFont(fontFamily_, m.valueSize, QFont::Bold));
    // The font heights can be fractional; rounding up keeps the band from cutting into its bottom
    // space.
    size_ = QSizeF(width, std::ceil(m.top + label.height() + kLabelValueGap + value.height() + m.bottom));
    return size_;
}

void StatsSummaryRenderer::paint(QPainter& painter) const
{
    const Metrics m = metricsFor(compact_);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath band;
    const QRectF r(QPointF(0, 0), size_);
    band.moveTo(r.topLeft());
    band.lineTo(r.topRight());
    band.lineTo(r.right(), r.bottom() - kCornerRadius);
    // The corner itself is the control point of the curve, which rounds only the two lower
    // corners; the upper ones stay square.
    band.quadTo(r.bottomRight(), QPointF(r.right() - kCornerRadius, r.bottom()));
    band.lineTo(r.left() + kCornerRadius, r.bottom());
    band.quadTo(r.bottomLeft(), QPointF(r.left(), r.bottom() - kCornerRadius));
    band.closeSubpath();
    painter.fillPath(band, QColor::fromRgba(kBackground));

    const QFont labelFont = makeFont(fontFamily_, m.labelSize, QFont::Normal);
    const QFont valueFont = makeFont(fontFamily_, m.valueSize, QFont::Bold);
    const QFontMetricsF label(labelFont);
    const QFontMetricsF value(valueFont);
    // Equal shares of the width: 400 for three items gives about 133.3 each.
    const qreal slot = size_.width() / qreal(items_.size());
    for (size_t i = 0; i < items_.size(); ++i) {
        const qreal x = slot * qreal(i);
        const QRectF labelBox(x, m.top, slot, label.height());
        const QRectF valueBox(x, m.top + label.height() + kLabelValueGap, slot, value.height());
        painter.setFont(labelFont);
        painter.setPen(QColor(255, 255, 255, 179));
        // Eliding to 8 less than the slot leaves at least 4 on each side of a long label.
        painter.drawText(labelBox, Qt::AlignCenter, label.elidedText(items_[i].label, Qt::ElideRight, slot - 8));
        painter.setFont(valueFont);
        painter.setPen(QColor::fromRgba(items_[i].valueColor));
        painter.drawText(valueBox, Qt::AlignCenter, items_[i].value);
    }
    painter.restore();
}
