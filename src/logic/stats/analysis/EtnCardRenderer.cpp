/*
 * Paints the ETN error table, with a column per set and a TOT column, above a wrapped note. The
 * widths follow from the card's width and the number of sets; when the columns do not fit, the
 * grid becomes wider than its visible area and is shifted by a clamped scroll offset. layout()
 * must come before painting and scrolling, since the grid's width and the offset's limit both
 * depend on size_.
 */
#include "logic/stats/analysis/EtnCardRenderer.h"

#include "l10n/AppLocalizations.h"
#include "logic/stats/analysis/AnalysisPaint.h"

#include <QPainter>
#include <algorithm>

namespace {

using P = AnalysisPaint;

constexpr QRgb kLightDivider = 0xFFF0F0F0;
constexpr QRgb kTotalRowGround = 0xFFECEFF1;
constexpr QRgb kTotColumnGround = 0xFFECEFF1;
constexpr QRgb kTotColumnTotalGround = 0xFFCFD8DC;
constexpr QRgb kZeroInSet = 0xFFB0BEC5;
constexpr QRgb kZeroInTot = 0xFF90A4AE;
constexpr QRgb kLabelInk = 0xFF455A64;
constexpr qreal kNoteGap = 8;

struct RowStyle {
    AppIconKind icon;
    QRgb color;
};

// Indexed by table row, so the order must follow EtnCardFigures::Row, as must the labels in
// paint().
constexpr RowStyle kRows[4] = {
    {AppIconKind::volleyball, 0xFF1E88E5},
    {AppIconKind::shield, 0xFFF57C00},
    {AppIconKind::lightning, 0xFFE53935},
    {AppIconKind::warning, 0xFF263238},
};

} // namespace

EtnCardRenderer::EtnCardRenderer(EtnCardFigures figures, const AppLocalizations& texts, QString fontFamily)
    : figures_(std::move(figures)), texts_(texts), fontFamily_(std::move(fontFamily))
{
}

// The labels get what the columns leave, within fixed limits. In a card 300 wide whose columns
// take 200, that is 300 - 20 - 200 = 80 before clamping. At the lower limit the grid may outgrow
// the card, which is what makes it scroll.
qreal EtnCardRenderer::labelWidth() const
{
    const qreal columns = kColumnWidth * qreal(figures_.sets.size() + 1);
    return std::clamp(size_.width() - 2 * P::kCardPadding - columns, kMinLabelWidth, kLabelWidth);
}

qreal EtnCardRenderer::gridWidth() const
{
    return labelWidth() + kColumnWidth * qreal(figures_.sets.size() + 1);
}

// Header, a divider, three rows with two light dividers, a divider and the total row.
qreal EtnCardRenderer::gridHeight() const { return kHeaderHeight + 1 + 3 * kRowHeight + 2 + 1 + kRowHeight; }

qreal EtnCardRenderer::layout(qreal width)
{
    const qreal inner = width - 2 * P::kCardPadding;
    const qreal note = P::wrappedHeight(P::font(fontFamily_, 10, 400), texts_.statsEtnNote(), inner, 3);
    size_ = QSizeF(width, P::kCardPadding * 2 + gridHeight() + kNoteGap + note);
    // Clamps the old offset again, after size_ is set, because a wider card may need less
    // scrolling or none.
    setScrollOffset(offset_);
    return size_.height();
}

// The visible window of the grid in card coordinates; it does not move with the offset.
QRectF EtnCardRenderer::scrollRect() const
{
    return QRectF(P::kCardPadding, P::kCardPadding, size_.width() - 2 * P::kCardPadding, gridHeight());
}

qreal EtnCardRenderer::overflow() const { return std::max<qreal>(0, gridWidth() - scrollRect().width()); }

// With a grid 340 wide in a window of 280 the overflow is 60, so an offset of 75 is stored as 60
// and -5 as 0.
void EtnCardRenderer::setScrollOffset(qreal offset) { offset_ = std::clamp<qreal>(offset, 0, overflow()); }

void EtnCardRenderer::paint(QPainter& p) const
{
    P::cardFrame(p, QRectF(QPointF(0, 0), size_));
    const QRectF area = scrollRect();
    p.save();
    // The clip is set before the shift, so the window stays in place while the whole grid, label
    // column included, slides beneath it.
    p.setClipRect(area);
    p.translate(area.left() - offset_, area.top());

    const size_t columns = figures_.sets.size();
    const qreal width = gridWidth();
    const qreal labelWidth = this->labelWidth();
    const qreal totX = labelWidth + kColumnWidth * qreal(columns);
    const auto columnX = [labelWidth](size_t index) { return labelWidth + kColumnWidth * qreal(index); };

    const QFont header = P::font(fontFamily_, 11, 700);
    for (size_t i = 0; i < columns; ++i) {
        P::lineText(p, QRectF(columnX(i), 0, kColumnWidth, kHeaderHeight), header, P::color(P::kGrey),
                    QStringLiteral("S") + QString::number(figures_.sets[i]), Qt::AlignCenter);
    }
    P::lineText(p, QRectF(totX, 0, kColumnWidth, kHeaderHeight), header, P::color(P::kGrey), QStringLiteral("TOT"),
                Qt::AlignCenter);
    qreal y = kHeaderHeight;
    p.fillRect(QRectF(0, y, width, 1), P::color(P::kDivider));
    y += 1;

    const QString labels[4] = {texts_.statsErrServe(), texts_.statsErrReception(), texts_.statsErrAttack(),
                               texts_.statsEtnTotal()};
    // The steps of y in this loop must add up to gridHeight(), which reserves the space: a line
    // more or less here has to be changed there too.
    for (int row = 0; row < 4; ++row) {
        const bool total = row == EtnCardFigures::total;
        if (total) {
            p.fillRect(QRectF(0, y, width, 1), P::color(P::kDivider));
            y += 1;
            p.fillRect(QRectF(0, y, width, kRowHeight), P::color(kTotalRowGround));
        }
        // Filled after the total row's ground, so that the darker corner cell covers it where the
        // row and the column cross.
        p.fillRect(QRectF(totX, y, kColumnWidth, kRowHeight),
                   P::color(total ? kTotColumnTotalGround : kTotColumnGround));
        const RowStyle& style = kRows[row];
        AppIcon::paint(p, QRectF(4, y + (kRowHeight - kIconSize) / 2, kIconSize, kIconSize), style.icon,
                          P::color(style.color));
        const QFont labelFont = P::font(fontFamily_, 12, total ? 800 : 500);
        P::wrappedText(p, QRectF(4 + kIconSize + 8, y, labelWidth - kIconSize - 16, kRowHeight), labelFont,
                       P::color(total ? P::kInk : kLabelInk), labels[row], 2, Qt::AlignLeft | Qt::AlignVCenter);

        // A zero becomes a pale dash, even in the total row, so that real errors stand out. Other
        // counts take the skill's colour, or the dark ink in the total row.
        const auto cell = [&](const QRectF& rect, int count, bool inTot) {
            if (count == 0) {
                P::lineText(p, rect, P::font(fontFamily_, 13, inTot ? 800 : 600),
                            P::color(inTot ? kZeroInTot : kZeroInSet), QStringLiteral("-"), Qt::AlignCenter);
                return;
            }
            const QRgb ink = total ? P::kInk : style.color;
            const int weight = (total || inTot) ? 800 : 600;
            P::lineText(p, rect, P::font(fontFamily_, 13, weight), P::color(ink), QString::number(count),
                        Qt::AlignCenter);
        };
        for (size_t i = 0; i < columns; ++i)
            cell(QRectF(columnX(i), y, kColumnWidth, kRowHeight), figures_.setCounts[size_t(row)][i], false);
        cell(QRectF(totX, y, kColumnWidth, kRowHeight), figures_.totals[size_t(row)], true);
        y += kRowHeight;
        // Light dividers follow only the first two rows; the third is closed by the stronger
        // divider drawn with the total row.
        if (row < 2) {
            p.fillRect(QRectF(0, y, width, 1), P::color(kLightDivider));
            y += 1;
        }
    }
    p.restore();

    // Drawn after the restore, in plain card coordinates, so the note is neither clipped to the
    // grid nor scrolled with it. Its font, width and three-line limit match those measured in
    // layout().
    const qreal noteTop = area.bottom() + kNoteGap;
    P::wrappedText(p, QRectF(P::kCardPadding, noteTop, area.width(), size_.height() - noteTop), 
                   P::font(fontFamily_, 10, 400), P::color(P::kGrey), texts_.statsEtnNote(), 3);
}
