/*
 * Lays out and draws the score grid: a name column, one column per set and a total column.
 * layout() fixes the size and brings the scroll offset back into range; paint() then shifts the
 * whole grid by that offset inside a clipped area. The label width, grid width and overflow all
 * follow from size_ and the number of sets, so they are valid once layout() has run.
 */
#include "logic/stats/analysis/ScoreCardRenderer.h"

#include "logic/stats/analysis/AnalysisPaint.h"

#include <QPainter>
#include <algorithm>

namespace {

constexpr QRgb kWon = 0xFF43A047;
constexpr QRgb kLost = 0xFFEF5350;
using P = AnalysisPaint;

void scoreCell(QPainter& p, const QRectF& cell, const ScoreCell& score, const QString& family)
{
    // A background of 0 means no box at all, as in the cells of a set without a score.
    if (score.background != 0) {
        p.save();
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(P::color(score.background));
        p.drawRoundedRect(cell.adjusted(4, 5, -4, -5), 6, 6);
        p.restore();
    }
    const QRgb ink = score.text == QStringLiteral("-") ? P::kLightGrey : P::kInk;
    P::lineText(p, cell, P::font(family, 14, score.bold ? 800 : 400), P::color(ink), score.text, Qt::AlignCenter);
}

} // namespace

ScoreCardRenderer::ScoreCardRenderer(ScoreCardFigures figures, QString fontFamily)
    : figures_(std::move(figures)), fontFamily_(std::move(fontFamily))
{
}

qreal ScoreCardRenderer::labelWidth() const
{
    // The extra column is the total.
    const qreal columns = kColumnWidth * qreal(figures_.sets.size() + 1);
    // With 300 px of room, 3 sets need 4 * 48 = 192 and leave 108 for the names, so the grid just
    // fits. With 5 sets only 12 would be left; the names keep 96 and the grid becomes 384 wide, 84
    // more than fits.
    return std::clamp(size_.width() - 2 * P::kCardPadding - columns, kMinLabelWidth, kLabelWidth);
}

qreal ScoreCardRenderer::gridWidth() const
{
    return labelWidth() + kColumnWidth * qreal(figures_.sets.size() + 1);
}

qreal ScoreCardRenderer::layout(qreal width)
{
    const qreal height = P::kCardPadding * 2 + kHeaderHeight + 1 + 2 * figures_.teamRowHeight + kWinnerRowHeight;
    size_ = QSizeF(width, height);
    // Comes after size_ is set because the limit depends on the new width: a wider card may need
    // less scrolling or none, and the old offset would leave the grid shifted.
    setScrollOffset(offset_);
    return height;
}

QRectF ScoreCardRenderer::scrollRect() const
{
    return QRectF(P::kCardPadding, P::kCardPadding, size_.width() - 2 * P::kCardPadding,
                  size_.height() - 2 * P::kCardPadding);
}

qreal ScoreCardRenderer::overflow() const { return std::max<qreal>(0, gridWidth() - scrollRect().width()); }

void ScoreCardRenderer::setScrollOffset(qreal offset) { offset_ = std::clamp<qreal>(offset, 0, overflow()); }

void ScoreCardRenderer::paint(QPainter& p) const
{
    P::cardFrame(p, QRectF(QPointF(0, 0), size_));
    const QRectF area = scrollRect();
    p.save();
    // The clip is set before the translation, so it stays fixed on the card while the grid moves
    // beneath it.
    p.setClipRect(area);
    p.translate(area.left() - offset_, area.top());

    const qreal rowHeight = figures_.teamRowHeight;
    const size_t columns = figures_.sets.size();
    const qreal labelWidth = this->labelWidth();
    const auto columnX = [labelWidth](size_t index) { return labelWidth + kColumnWidth * qreal(index); };

    const QFont header = P::font(fontFamily_, 11, 700);
    for (size_t i = 0; i < columns; ++i) {
        P::lineText(p, QRectF(columnX(i), 0, kColumnWidth, kHeaderHeight), header, P::color(P::kGrey),
                    QStringLiteral("S") + QString::number(figures_.sets[i]), Qt::AlignCenter);
    }
    P::lineText(p, QRectF(columnX(columns), 0, kColumnWidth, kHeaderHeight), header, P::color(P::kGrey),
                QStringLiteral("TOT"), Qt::AlignCenter);
    p.fillRect(QRectF(0, kHeaderHeight, gridWidth(), 1), P::color(P::kDivider));

    qreal y = kHeaderHeight + 1;
    for (const ScoreRow& row : figures_.rows) {
        P::wrappedText(p, QRectF(0, y, labelWidth - 8, rowHeight), P::font(fontFamily_, 12, 700), P::color(P::kInk),
                       row.name, 4, Qt::AlignLeft | Qt::AlignVCenter);
        // Both bounds are checked, so a row with fewer cells than there are set columns leaves the
        // rest blank.
        for (size_t i = 0; i < columns && i < row.sets.size(); ++i)
            scoreCell(p, QRectF(columnX(i), y, kColumnWidth, rowHeight), row.sets[i], fontFamily_);
        scoreCell(p, QRectF(columnX(columns), y, kColumnWidth, rowHeight), row.total, fontFamily_);
        y += rowHeight;
    }

    // y has moved past both team rows by now and is the top of the arrow row.
    for (size_t i = 0; i < columns && i < figures_.arrows.size(); ++i) {
        if (figures_.arrows[i] == SetArrow::none)
            continue;
        const bool won = figures_.arrows[i] == SetArrow::won;
        // Centres the arrow in its cell: (48 - 14) / 2 = 17 from the left and (24 - 14) / 2 = 5
        // from the top.
        const QRectF box(columnX(i) + (kColumnWidth - kArrowSize) / 2, y + (kWinnerRowHeight - kArrowSize) / 2,
                         kArrowSize, kArrowSize);
        AppIcon::paint(p, box, won ? AppIconKind::arrowUpward : AppIconKind::arrowDownward,
                          P::color(won ? kWon : kLost));
    }
    p.restore();
}
