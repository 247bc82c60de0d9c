/*
 * Measures and draws the points-by-rotation card from figures fixed at construction. layout()
 * stores the card's size in size_, and selectorRect(), labelWidth(), barRects(), hits() and
 * paint() work out their positions from it on each call, so layout() has to run before them. The
 * selector's label is looked up by matching the figures' set against entries(). When the figures
 * are empty, one line of text takes the place of the rows and the note.
 */
#include "logic/stats/analysis/RotationCardRenderer.h"

#include "l10n/AppLocalizations.h"
#include "logic/stats/analysis/AnalysisPaint.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>

namespace {

using P = AnalysisPaint;

constexpr qreal kSelectorGap = 8;
// Used by layout() for the height and by paint() for the note's position, so both move together.
constexpr qreal kNoteGap = 6;
constexpr qreal kBarRadius = 4;
constexpr QRgb kEmptyText = 0xFFB0BEC5;

// A bar with rounded ends on its outer side only.
QPainterPath bar(const QRectF& rect, bool roundLeft)
{
    // A width of zero or less, as for a rotation with no rallies on that side, gives an empty path
    // that draws nothing.
    QPainterPath path;
    if (rect.width() <= 0)
        return path;
    // The radius shrinks with the bar, so the two corners never overlap and the curve stays inside
    // the rectangle: a bar 2 wide and 14 high gets radius 2, not 4.
    const qreal r = std::min({kBarRadius, rect.width(), rect.height() / 2});
    if (roundLeft) {
        path.moveTo(rect.right(), rect.top());
        path.lineTo(rect.left() + r, rect.top());
        // Qt counts angles anticlockwise from three o'clock, so this arc runs from the top (90) to
        // the left (180), and the next one from there to the bottom.
        path.arcTo(QRectF(rect.left(), rect.top(), 2 * r, 2 * r), 90, 90);
        path.lineTo(rect.left(), rect.bottom() - r);
        path.arcTo(QRectF(rect.left(), rect.bottom() - 2 * r, 2 * r, 2 * r), 180, 90);
        path.lineTo(rect.right(), rect.bottom());
    } else {
        path.moveTo(rect.left(), rect.top());
        path.lineTo(rect.right() - r, rect.top());
        // The mirror of the left case: the negative sweep runs clockwise from the top to the
        // right-hand side, which suits the direction in which this outline is drawn.
        path.arcTo(QRectF(rect.right() - 2 * r, rect.top(), 2 * r, 2 * r), 90, -90);
        path.lineTo(rect.right(), rect.bottom() - r);
        path.arcTo(QRectF(rect.right() - 2 * r, rect.bottom() - 2 * r, 2 * r, 2 * r), 0, -90);
        path.lineTo(rect.left(), rect.bottom());
    }
    path.closeSubpath();
    return path;
}

} // namespace

RotationCardRenderer::RotationCardRenderer(RotationCardFigures figures, const AppLocalizations& texts,
                                           const AppLocalizations& noteTexts, QString fontFamily)
    : figures_(std::move(figures)), texts_(texts), noteTexts_(noteTexts), fontFamily_(std::move(fontFamily))
{
}

std::vector<SelectorEntry> RotationCardRenderer::entries() const
{
    // An entry without a set number stands for the whole match, so it equals figures_.set when no
    // set is chosen.
    std::vector<SelectorEntry> out{{texts_.statsTotalMatch(), std::nullopt}};
    for (int set : figures_.sets)
        out.push_back({texts_.statsSetN(set), set});
    return out;
}

QString RotationCardRenderer::currentEntryLabel() const
{
    for (const SelectorEntry& entry : entries()) {
        if (entry.set == figures_.set)
            return entry.label;
    }
    return {};
}

QString RotationCardRenderer::note() const
{
    return figures_.setterNote ? noteTexts_.statsRotationNoteSetter() : noteTexts_.statsRotationNoteGeneric();
}

QRectF RotationCardRenderer::selectorRect() const
{
    // The selector is as wide as its texts need but stops at the inner width, so a long label
    // cannot push it out of the card. hits() returns this same rectangle, which keeps the
    // clickable area on the drawn one.
    const qreal inner = size_.width() - 2 * P::kCardPadding;
    const qreal width = std::min(inner, P::selectorWidth(texts_.statsViewLabel(), currentEntryLabel(), fontFamily_));
    return QRectF(P::kCardPadding, P::kCardPadding, width, P::kSelectorHeight);
}

qreal RotationCardRenderer::labelWidth() const
{
    // The same font as paint() uses for the labels; with another one the measured column would not
    // fit the text.
    const QFont font = P::font(fontFamily_, 12, 700);
    qreal widest = 0;
    for (const RotationRow& row : figures_.rows)
        widest = std::max(widest, P::textWidth(font, row.label));
    const qreal inner = size_.width() - 2 * P::kCardPadding;
    // Never so wide that the bars lose more than half of the row.
    return std::clamp(widest + 6, kLabelWidth, std::max(kLabelWidth, inner / 3));
}

qreal RotationCardRenderer::rowsTop() const { return P::kCardPadding + P::kSelectorHeight + kSelectorGap; }

qreal RotationCardRenderer::layout(qreal width)
{
    // The height is not known yet and is filled in at the end; the width is already what the other
    // methods measure against.
    size_ = QSizeF(width, 0);
    const qreal inner = width - 2 * P::kCardPadding;
    qreal height = rowsTop();
    if (figures_.isEmpty()) {
        height += QFontMetricsF(P::font(fontFamily_, 12, 400)).height();
    } else {
        height += rowHeight() * qreal(figures_.rows.size());
        // Measured with the font, width and last argument that paint() passes to wrappedText(), so
        // the note fits the room reserved here.
        height += kNoteGap + P::wrappedHeight(P::font(fontFamily_, 10.5, 400), note(), inner, 4);
    }
    size_.setHeight(height + P::kCardPadding);
    return size_.height();
}

std::vector<AnalysisHit> RotationCardRenderer::hits() const
{
    return {{selectorRect(), AnalysisAction::rotationSelector}};
}

std::pair<QRectF, QRectF> RotationCardRenderer::barRects(size_t index) const
{
    // The index is not checked, so it must be below the number of rows.
    const RotationRow& row = figures_.rows[index];
    const qreal inner = size_.width() - 2 * P::kCardPadding;
    // What the label, both counts, the centre line and the balance leave over is split evenly
    // between the sides. With an inner width of 319 and labels of 44: (319 - 44 - 40 - 1 - 34) / 2
    // = 100, so a themFraction of 0.25 gives a bar 25 wide. On a very narrow card it stops at 0.
    const qreal half = std::max<qreal>(0, (inner - labelWidth() - 2 * kCountWidth - 1 - kBalanceWidth) / 2);
    const qreal centre = P::kCardPadding + labelWidth() + kCountWidth + half;
    const qreal top = rowsTop() + qreal(index) * rowHeight() + (rowHeight() - kBarHeight) / 2;
    const qreal lost = half * row.themFraction;
    const qreal won = half * row.usFraction;
    // The lost bar ends at the centre line and the won bar starts after its 1 px, so neither
    // covers it.
    return {QRectF(centre - lost, top, lost, kBarHeight), QRectF(centre + 1, top, won, kBarHeight)};
}

void RotationCardRenderer::paint(QPainter& p) const
{
    P::cardFrame(p, QRectF(QPointF(0, 0), size_));
    P::selector(p, selectorRect(), texts_.statsViewLabel(), currentEntryLabel(), fontFamily_);
    const qreal inner = size_.width() - 2 * P::kCardPadding;
    if (figures_.isEmpty()) {
        P::lineText(p, QRectF(P::kCardPadding, rowsTop(), inner, QFontMetricsF(P::font(fontFamily_, 12, 400)).height()),
                    P::font(fontFamily_, 12, 400), P::color(kEmptyText), texts_.statsNoPointsInSet(),
                    Qt::AlignLeft | Qt::AlignVCenter);
        return;
    }
    const qreal labels = labelWidth();
    // Must stay the same sum as in barRects(), or the centre line and the counts would drift away
    // from the bars.
    const qreal half = std::max<qreal>(0, (inner - labels - 2 * kCountWidth - 1 - kBalanceWidth) / 2);
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    for (size_t i = 0; i < figures_.rows.size(); ++i) {
        const RotationRow& row = figures_.rows[i];
        const qreal top = rowsTop() + qreal(i) * rowHeight();
        const qreal mid = top + rowHeight() / 2;
        qreal x = P::kCardPadding;
        P::lineText(p, QRectF(x, top, labels, rowHeight()), P::font(fontFamily_, 12, 700), P::color(P::kInk), row.label,
                    Qt::AlignLeft | Qt::AlignVCenter);
        x += labels;
        P::lineText(p, QRectF(x, top, kCountWidth, rowHeight()), P::font(fontFamily_, 11, 400), P::color(kLost),
                    QString::number(row.them), Qt::AlignLeft | Qt::AlignVCenter);
        // x now stands on the centre line, the same place as `centre` in barRects().
        x += kCountWidth + half;
        const auto [lost, won] = barRects(i);
        p.setPen(Qt::NoPen);
        p.setBrush(P::color(kLost));
        p.drawPath(bar(lost, true));
        p.setBrush(P::color(kCentre));
        p.drawRect(QRectF(x, mid - kCentreHeight / 2, 1, kCentreHeight));
        p.setBrush(P::color(kWon));
        p.drawPath(bar(won, false));
        x += 1 + half;
        P::lineText(p, QRectF(x, top, kCountWidth, rowHeight()), P::font(fontFamily_, 11, 400), P::color(kWonCount),
                    QString::number(row.us), Qt::AlignRight | Qt::AlignVCenter);
        x += kCountWidth;
        P::lineText(p, QRectF(x, top, kBalanceWidth, rowHeight()), P::font(fontFamily_, 12, 900),
                    P::color(row.balanceColor), row.balanceText, Qt::AlignRight | Qt::AlignVCenter);
    }
    p.restore();
    // Repeats the sum from layout(): the rows, then the gap, then the note.
    const qreal noteTop = rowsTop() + rowHeight() * qreal(figures_.rows.size()) + kNoteGap;
    P::wrappedText(p, QRectF(P::kCardPadding, noteTop, inner, size_.height() - noteTop), P::font(fontFamily_, 10.5, 400),
                   P::color(P::kGrey), note(), 4);
}
