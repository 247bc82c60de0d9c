/*
 * Draws two equal tiles next to each other, each with a header line and two figures below it.
 * layout() derives a height that depends on constants alone, whatever the width or texts, and
 * paint() divides the resulting size_ between the tiles, so layout() has to come first. Texts,
 * icon and header colour come ready-made in the blocks.
 */
#include "logic/stats/analysis/ServeAttackCardRenderer.h"

#include "logic/stats/analysis/AnalysisPaint.h"

#include <QFontMetricsF>
#include <QPainter>

namespace {

using P = AnalysisPaint;

constexpr qreal kInset = 10;
constexpr qreal kHeaderHeight = 22;
constexpr qreal kLineHeight = 24;
constexpr qreal kIconSize = 15;

} // namespace

ServeAttackCardRenderer::ServeAttackCardRenderer(std::array<ServeAttackBlock, 2> blocks, QString fontFamily)
    : blocks_(std::move(blocks)), fontFamily_(std::move(fontFamily))
{
}

qreal ServeAttackCardRenderer::layout(qreal width)
{
    // Without the card padding this is 20 + 22 + 4 + 48 = 94: the tile's insets, the header, a gap
    // and two lines. paint() uses up the same amounts, so a further line needs room here too.
    size_ = QSizeF(width, 2 * P::kCardPadding + 2 * kInset + kHeaderHeight + 4 + 2 * kLineHeight);
    return size_.height();
}

void ServeAttackCardRenderer::paint(QPainter& p) const
{
    P::cardFrame(p, QRectF(QPointF(0, 0), size_));
    // The single gap is taken off before halving: 308 px of room gives two tiles of 150, the
    // second starting 158 after the first.
    const qreal width = (size_.width() - 2 * P::kCardPadding - kGap) / 2;
    const qreal height = size_.height() - 2 * P::kCardPadding;
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    for (size_t i = 0; i < blocks_.size(); ++i) {
        const ServeAttackBlock& block = blocks_[i];
        const QRectF box(P::kCardPadding + qreal(i) * (width + kGap), P::kCardPadding, width, height);
        p.setPen(Qt::NoPen);
        p.setBrush(P::color(P::kTileGround));
        p.drawRoundedRect(box, 10, 10);
        const QRectF inner = box.adjusted(kInset, kInset, -kInset, -kInset);

        const QRectF header(inner.left(), inner.top(), inner.width(), kHeaderHeight);
        AppIcon::paint(p, QRectF(header.left(), header.center().y() - kIconSize / 2, kIconSize, kIconSize),
                          block.icon, P::color(block.color));
        const QFont totalFont = P::font(fontFamily_, 10, 400);
        // The total is measured first and keeps its full width; the title gets what is left. With
        // 130 px inside the tile and a total of 40, the title has 130 - 15 - 6 - 40 - 6 = 63.
        const qreal totalWidth = P::textWidth(totalFont, block.totalText) + 1;
        P::lineText(p, QRectF(header.right() - totalWidth, header.top(), totalWidth, header.height()), totalFont,
                    P::color(P::kGrey), block.totalText, Qt::AlignRight | Qt::AlignVCenter);
        P::lineText(p,
                    QRectF(header.left() + kIconSize + 6, header.top(),
                           header.width() - kIconSize - 6 - totalWidth - 6, header.height()),
                    P::font(fontFamily_, 12, 800), P::color(P::kInk), block.title, Qt::AlignLeft | Qt::AlignVCenter);

        // Draws one line the same way: the value is measured and set at the right edge, and the
        // label takes the remaining width less a gap of 6, so the two do not overlap.
        const auto figure = [&](qreal top, const QString& label, const QString& value, QRgb color) {
            const QFont valueFont = P::font(fontFamily_, 14, 900);
            const qreal valueWidth = P::textWidth(valueFont, value) + 1;
            const QRectF line(inner.left(), top, inner.width(), kLineHeight);
            P::lineText(p, QRectF(line.right() - valueWidth, top, valueWidth, kLineHeight), valueFont,
                        P::color(color), value, Qt::AlignRight | Qt::AlignVCenter);
            P::lineText(p, QRectF(line.left(), top, line.width() - valueWidth - 6, kLineHeight),
                        P::font(fontFamily_, 11.5, 400), P::color(P::kGrey), label, Qt::AlignLeft | Qt::AlignVCenter);
        };
        const qreal linesTop = header.bottom() + 4;
        // The colours depend on the line and not on the block, so the first figures match across
        // both tiles, and so do the errors.
        figure(linesTop, block.firstLabel, block.firstValue, kFirstColor);
        figure(linesTop + kLineHeight, block.errorLabel, block.errorValue, kErrorColor);
    }
    p.restore();
}
