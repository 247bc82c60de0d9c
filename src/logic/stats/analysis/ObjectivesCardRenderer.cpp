/*
 * Lays out and paints the targets card and reports its clickable areas. layout() stores the card
 * size, and geometryOf() and buttonRect() derive every rectangle from it, so it has to run before
 * paint() and hits(). Those two share the same geometry functions, which keeps the clickable areas
 * on top of what is drawn. The edit button takes up height, is painted and reacts only when the
 * card is editable.
 */
#include "logic/stats/analysis/ObjectivesCardRenderer.h"

#include "l10n/AppLocalizations.h"
#include "logic/stats/analysis/AnalysisPaint.h"

#include <QFontMetricsF>
#include <QPainter>
#include <algorithm>

namespace {

using P = AnalysisPaint;

constexpr qreal kRowInset = 10;
constexpr qreal kIconSize = 20;
constexpr qreal kGap = 8;
constexpr qreal kChipHeight = 24;
constexpr qreal kChipInset = 8;
constexpr qreal kButtonIcon = 16;

} // namespace

ObjectivesCardRenderer::ObjectivesCardRenderer(std::vector<ObjectiveRow> rows, bool editable,
                                               const AppLocalizations& texts, QString fontFamily)
    : rows_(std::move(rows)), editable_(editable), texts_(texts), fontFamily_(std::move(fontFamily))
{
}

qreal ObjectivesCardRenderer::layout(qreal width)
{
    const qreal count = qreal(rows_.size());
    // Gaps lie between rows only: three rows take 3 * 48 + 2 * 6 = 156 plus the padding. The
    // maximum keeps an empty card from subtracting a gap.
    qreal height = P::kCardPadding * 2 + kRowHeight * count + kRowGap * std::max<qreal>(0, count - 1);
    // 4 of space above the button plus its height of 32; buttonRect() measures from the bottom
    // edge and relies on this room.
    if (editable_)
        height += 4 + kButtonHeight;
    size_ = QSizeF(width, height);
    return height;
}

ObjectivesCardRenderer::RowGeometry ObjectivesCardRenderer::geometryOf(size_t index) const
{
    // The row is filled from the right: icon, target chip, value, and the text gets what is left.
    // Each rectangle depends on the one before it, so the order of these steps matters. The index
    // must be below the number of rows.
    RowGeometry g;
    const qreal inner = size_.width() - 2 * P::kCardPadding;
    g.row = QRectF(P::kCardPadding, P::kCardPadding + qreal(index) * (kRowHeight + kRowGap), inner, kRowHeight);
    const ObjectiveRow& row = rows_[index];
    const qreal right = g.row.right() - kRowInset;
    g.icon = QRectF(right - kIconSize, g.row.center().y() - kIconSize / 2, kIconSize, kIconSize);
    // Measured with the same font size and weight that paint() uses for the chip; change both
    // together or the text no longer fits its chip. The same holds for the value below.
    const qreal chipWidth = P::textWidth(P::font(fontFamily_, 11, 700), row.targetText) + 2 * kChipInset;
    g.chip = QRectF(g.icon.left() - kGap - chipWidth, g.row.center().y() - kChipHeight / 2, chipWidth, kChipHeight);
    const qreal valueWidth = P::textWidth(P::font(fontFamily_, 14, 800), row.valueText) + 2;
    g.value = QRectF(g.chip.left() - kGap - valueWidth, g.row.top(), valueWidth, kRowHeight);
    // On a narrow card the right-hand parts can use up the whole row; the text width then stops at
    // 0 instead of turning negative.
    g.text = QRectF(g.row.left() + kRowInset, g.row.top(), std::max<qreal>(0, g.value.left() - kGap - g.row.left()
                                                                                  - kRowInset),
                    kRowHeight);
    return g;
}

QRectF ObjectivesCardRenderer::buttonRect() const
{
    const QString label = texts_.statsEditTargets();
    // The final 16 is 8 on either side. paint() puts the icon 8 from the left edge and the text 6
    // after the icon, which leaves the text its own width plus 8.
    const qreal width = kButtonIcon + 6 + P::textWidth(P::font(fontFamily_, 12, 600), label) + 16;
    const qreal right = size_.width() - P::kCardPadding;
    return QRectF(right - width, size_.height() - P::kCardPadding - kButtonHeight, width, kButtonHeight);
}

std::vector<AnalysisHit> ObjectivesCardRenderer::hits() const
{
    if (!editable_)
        return {};
    std::vector<AnalysisHit> out;
    // The chip is 24 high and grows by 8 above and below to 40, which still fits in its row of 48,
    // so the areas of neighbouring rows do not overlap.
    for (size_t i = 0; i < rows_.size(); ++i)
        out.push_back({geometryOf(i).chip.adjusted(-4, -8, 4, 8), AnalysisAction::editObjectives});
    out.push_back({buttonRect(), AnalysisAction::editObjectives});
    return out;
}

void ObjectivesCardRenderer::paint(QPainter& p) const
{
    P::cardFrame(p, QRectF(QPointF(0, 0), size_));
    // Pen, brush and render hint are changed below; the matching restore gives the caller its
    // painter state back.
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    for (size_t i = 0; i < rows_.size(); ++i) {
        const ObjectiveRow& row = rows_[i];
        const RowGeometry g = geometryOf(i);
        const QRgb accent = row.met ? kMet : kMissed;
        p.setPen(Qt::NoPen);
        p.setBrush(row.met ? P::color(kMet, 0.07) : P::color(kMissedTint, 0.06));
        p.drawRoundedRect(g.row, 10, 10);

        const QFont labelFont = P::font(fontFamily_, 12, 700);
        const QFont descriptionFont = P::font(fontFamily_, 10, 400);
        const qreal labelHeight = QFontMetricsF(labelFont).height();
        const qreal descriptionHeight = QFontMetricsF(descriptionFont).height();
        // Label and description are centred as one block: heights of 14 and 12 in a row of 48
        // start 11 below the row's top.
        const qreal top = g.text.center().y() - (labelHeight + descriptionHeight) / 2;
        P::lineText(p, QRectF(g.text.left(), top, g.text.width(), labelHeight), labelFont, P::color(P::kInk),
                    row.label, Qt::AlignLeft | Qt::AlignVCenter);
        P::lineText(p, QRectF(g.text.left(), top + labelHeight, g.text.width(), descriptionHeight), descriptionFont,
                    P::color(P::kGrey), row.description, Qt::AlignLeft | Qt::AlignVCenter);

        P::lineText(p, g.value, P::font(fontFamily_, 14, 800), P::color(row.met ? kMetValue : kMissed), row.valueText,
                    Qt::AlignRight | Qt::AlignVCenter);

        // Set again because text has been drawn since the row background, and the chip must have
        // no outline whatever pen that left.
        p.setPen(Qt::NoPen);
        p.setBrush(P::color(accent, 0.12));
        p.drawRoundedRect(g.chip, kChipHeight / 2, kChipHeight / 2);
        P::lineText(p, g.chip, P::font(fontFamily_, 11, 700), P::color(accent), row.targetText, Qt::AlignCenter);
        AppIcon::paint(p, g.icon, row.met ? AppIconKind::checkCircle : AppIconKind::cancel, P::color(accent));
    }
    if (editable_) {
        const QRectF button = buttonRect();
        const QRectF icon(button.left() + 8, button.center().y() - kButtonIcon / 2, kButtonIcon, kButtonIcon);
        AppIcon::paint(p, icon, AppIconKind::edit, P::color(kMet));
        P::lineText(p, QRectF(icon.right() + 6, button.top(), button.right() - icon.right() - 6, button.height()),
                    P::font(fontFamily_, 12, 600), P::color(kMet), texts_.statsEditTargets(),
                    Qt::AlignLeft | Qt::AlignVCenter);
    }
    p.restore();
}
