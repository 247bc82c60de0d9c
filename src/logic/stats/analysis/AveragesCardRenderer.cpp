/*
 * Draws six tiles, each with an icon, a value and a label, in a two-column grid on a card.
 * layout() finds one height that fits the longest label and stores it with the card's size;
 * paint() repeats the same widths and fonts, so the text takes the room that was measured for it.
 */
#include "logic/stats/analysis/AveragesCardRenderer.h"

#include "logic/stats/analysis/AnalysisPaint.h"

#include <QFontMetricsF>
#include <QPainter>
#include <algorithm>

namespace {

using P = AnalysisPaint;

constexpr qreal kTileInset = 10;
constexpr qreal kIconSize = 18;
constexpr qreal kIconGap = 8;

} // namespace

AveragesCardRenderer::AveragesCardRenderer(std::array<AverageTile, 6> tiles, QString fontFamily)
    : tiles_(std::move(tiles)), fontFamily_(std::move(fontFamily))
{
}

qreal AveragesCardRenderer::tileWidth() const
{
    return (size_.width() - 2 * P::kCardPadding - kGap) / 2;
}

// For a width of 320 a tile is (320 - 20 - 8) / 2 = 146 wide, which leaves 146 - 20 - 18 - 8 = 100
// for the text.
qreal AveragesCardRenderer::layout(qreal width)
{
    // The width has to be stored first because tileWidth() reads it from size_; the height follows
    // once the labels are measured.
    size_ = QSizeF(width, 0);
    const qreal textWidth = tileWidth() - 2 * kTileInset - kIconSize - kIconGap;
    const QFont value = P::font(fontFamily_, 17, 900);
    const QFont label = P::font(fontFamily_, 10.5, 400);
    qreal labels = 0;
    for (const AverageTile& tile : tiles_)
        labels = std::max(labels, P::wrappedHeight(label, tile.label, textWidth, 2));
    tileHeight_ = 2 * kTileInset + QFontMetricsF(value).height() + labels;
    size_.setHeight(2 * P::kCardPadding + 3 * tileHeight_ + 2 * kGap);
    return size_.height();
}

void AveragesCardRenderer::paint(QPainter& p) const
{
    P::cardFrame(p, QRectF(QPointF(0, 0), size_));
    const qreal width = tileWidth();
    const QFont valueFont = P::font(fontFamily_, 17, 900);
    const QFont labelFont = P::font(fontFamily_, 10.5, 400);
    const qreal valueHeight = QFontMetricsF(valueFont).height();
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    for (size_t i = 0; i < tiles_.size(); ++i) {
        const AverageTile& tile = tiles_[i];
        // Tiles fill row by row: index 3 lands in the second column (3 % 2 = 1) of the second row
        // (3 / 2 = 1).
        const qreal x = P::kCardPadding + qreal(i % 2) * (width + kGap);
        const qreal y = P::kCardPadding + qreal(i / 2) * (tileHeight_ + kGap);
        const QRectF box(x, y, width, tileHeight_);
        // Pen and brush are set again for each tile, so whatever the icon and text drawing leave
        // on the painter cannot affect the next box.
        p.setPen(Qt::NoPen);
        p.setBrush(P::color(P::kTileGround));
        p.drawRoundedRect(box, kTileRadius, kTileRadius);
        AppIcon::paint(p, QRectF(x + kTileInset, y + kTileInset + 2, kIconSize, kIconSize), tile.icon,
                          P::color(tile.color));
        const qreal textLeft = x + kTileInset + kIconSize + kIconGap;
        const qreal textWidth = box.right() - kTileInset - textLeft;
        P::lineText(p, QRectF(textLeft, y + kTileInset, textWidth, valueHeight), valueFont, P::color(P::kInk),
                    tile.value, Qt::AlignLeft | Qt::AlignVCenter);
        P::wrappedText(p, QRectF(textLeft, y + kTileInset + valueHeight, textWidth, tileHeight_), labelFont,
                       P::color(P::kGrey), tile.label, 2);
    }
    p.restore();
}
