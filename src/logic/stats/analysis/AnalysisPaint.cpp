/*
 * Supplies the drawing helpers shared by the analysis cards: fonts, colours, the card frame,
 * titles, single-line and wrapped text, and the set selector. Measuring and painting come in
 * pairs, wrappedHeight with wrappedText and selectorWidth with selector, and a pair agrees as long
 * as both get the same texts, fonts and widths. The painting functions restore the painter's
 * state, and text too long for its space is elided.
 */
#include "logic/stats/analysis/AnalysisPaint.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>
#include <cmath>

namespace {

// The lines of a text wrapped to a width, at most maxLines, the last one elided
// when the text goes on.
QStringList wrapLines(const QFont& font, const QString& text, qreal width, int maxLines)
{
    QStringList lines;
    // Such input yields no lines, so wrappedHeight reports 0 and wrappedText draws nothing.
    if (text.isEmpty() || width <= 0 || maxLines < 1)
        return lines;
    const QFontMetricsF metrics(font);
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    while (lines.size() < maxLines) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        // The width decides where the line breaks, so it must be set before the line's start and
        // length are used.
        line.setLineWidth(width);
        // The last permitted line takes the whole remaining text instead of its own part, and
        // elidedText shortens it if it does not fit. With maxLines 1 this applies to the first
        // line already.
        if (lines.size() == maxLines - 1) {
            const QString rest = text.mid(line.textStart()).trimmed();
            lines << metrics.elidedText(rest, Qt::ElideRight, width);
        } else {
            lines << text.mid(line.textStart(), line.textLength()).trimmed();
        }
    }
    layout.endLayout();
    return lines;
}

} // namespace

QFont AnalysisPaint::font(const QString& family, qreal pixelSize, int weight, qreal letterSpacing)
{
    QFont f(family);
    // Qt takes whole pixel sizes above 0, so 12.6 becomes 13 and 0.3 is raised to 1.
    f.setPixelSize(std::max(1, int(std::lround(pixelSize))));
    f.setWeight(QFont::Weight(weight));
    if (letterSpacing != 0)
        f.setLetterSpacing(QFont::AbsoluteSpacing, letterSpacing);
    return f;
}

QColor AnalysisPaint::color(QRgb rgb, qreal opacity)
{
    // fromRgba keeps the alpha byte, which the plain QColor constructor would ignore; opacity then
    // multiplies it, so a half transparent colour at 0.5 ends at a quarter. A value without an
    // alpha byte comes out invisible.
    QColor c = QColor::fromRgba(rgb);
    c.setAlphaF(float(c.alphaF() * opacity));
    return c;
}

void AnalysisPaint::cardFrame(QPainter& painter, const QRectF& rect)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(color(kCardBorder), 1));
    painter.setBrush(Qt::white);
    // A pen 1 wide is centred on the path. Moving the path in by 0.5 keeps the border inside the
    // rectangle: the left edge at 0.5 covers 0 to 1 instead of -0.5 to 0.5.
    painter.drawRoundedRect(rect.adjusted(0.5, 0.5, -0.5, -0.5), kCardRadius, kCardRadius);
    painter.restore();
}

void AnalysisPaint::sectionTitle(QPainter& painter, const QRectF& rect, AppIconKind icon, QRgb accent,
                                 const QString& title, const QString& fontFamily)
{
    const QRectF iconBox(rect.left(), rect.center().y() - kTitleIconSize / 2, kTitleIconSize, kTitleIconSize);
    AppIcon::paint(painter, iconBox, icon, color(accent));
    // The title gets what is left after the icon and a gap of 8.
    const QRectF textBox(iconBox.right() + 8, rect.top(), rect.width() - kTitleIconSize - 8, rect.height());
    lineText(painter, textBox, font(fontFamily, 13, 800, 1.1), color(kTitleInk), title,
             Qt::AlignLeft | Qt::AlignVCenter);
}

qreal AnalysisPaint::wrappedHeight(const QFont& font, const QString& text, qreal width, int maxLines)
{
    // Uses the same line breaking as wrappedText, so a height reserved during layout matches what
    // is painted later.
    const QStringList lines = wrapLines(font, text, width, maxLines);
    return QFontMetricsF(font).lineSpacing() * qreal(lines.size());
}

void AnalysisPaint::wrappedText(QPainter& painter, const QRectF& rect, const QFont& font, const QColor& color,
                                const QString& text, int maxLines, Qt::Alignment alignment)
{
    const QStringList lines = wrapLines(font, text, rect.width(), maxLines);
    const QFontMetricsF metrics(font);
    const qreal height = metrics.lineSpacing() * qreal(lines.size());
    // Text starts at the top unless vertical centring is asked for; other vertical flags have no
    // effect. Two lines of 15 in a height of 60 start 15 below the top, and a block taller than
    // the rectangle starts above it.
    qreal y = rect.top();
    if (alignment & Qt::AlignVCenter)
        y = rect.top() + (rect.height() - height) / 2;
    painter.save();
    painter.setFont(font);
    painter.setPen(color);
    // The vertical part of the alignment has already been used to place the block, so just the
    // horizontal part is passed on to each line.
    const Qt::Alignment horizontal = alignment & Qt::AlignHorizontal_Mask;
    for (const QString& line : lines) {
        painter.drawText(QRectF(rect.left(), y, rect.width(), metrics.lineSpacing()), horizontal | Qt::AlignVCenter,
                         line);
        y += metrics.lineSpacing();
    }
    painter.restore();
}

void AnalysisPaint::lineText(QPainter& painter, const QRectF& rect, const QFont& font, const QColor& color,
                             const QString& text, Qt::Alignment alignment)
{
    painter.save();
    painter.setFont(font);
    painter.setPen(color);
    // The width can be negative when a caller has run out of space; it is raised to 0 before
    // eliding.
    const QString shown = QFontMetricsF(font).elidedText(text, Qt::ElideRight, std::max<qreal>(0, rect.width()));
    painter.drawText(rect, alignment, shown);
    painter.restore();
}

qreal AnalysisPaint::textWidth(const QFont& font, const QString& text)
{
    return QFontMetricsF(font).horizontalAdvance(text);
}

namespace {

// Shared by selectorWidth and selector, which also repeat the gaps 6, 8, 2 and 4 as plain numbers;
// change those in both places.
constexpr qreal kSelectorInset = 8;
constexpr qreal kSelectorIcon = 16;
constexpr qreal kSelectorArrow = 18;
constexpr qreal kSelectorEmptyValue = 24;

} // namespace

qreal AnalysisPaint::selectorWidth(const QString& label, const QString& current, const QString& fontFamily)
{
    // The value is measured in the weight 600 that selector paints it with. Without a value, a
    // fixed space is reserved. A label of 40 and a value of 50 give 8 + 16 + 6 + 40 + 8 + 50 + 2 +
    // 18 + 4 = 152.
    const qreal value = current.isEmpty() ? kSelectorEmptyValue : textWidth(font(fontFamily, 12, 600), current);
    return kSelectorInset + kSelectorIcon + 6 + textWidth(font(fontFamily, 12, 400), label) + 8 + value + 2
        + kSelectorArrow + 4;
}

void AnalysisPaint::selector(QPainter& painter, const QRectF& rect, const QString& label, const QString& current,
                             const QString& fontFamily)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(color(kCardBorder), 1));
    painter.setBrush(Qt::white);
    painter.drawRoundedRect(rect.adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
    qreal x = rect.left() + kSelectorInset;
    AppIcon::paint(painter, QRectF(x, rect.center().y() - kSelectorIcon / 2, kSelectorIcon, kSelectorIcon),
                      AppIconKind::filter, color(kGrey));
    x += kSelectorIcon + 6;
    const QFont labelFont = font(fontFamily, 12, 400);
    const qreal labelWidth = textWidth(labelFont, label);
    // The arrow is placed from the right edge, so it stays in view in a narrow rectangle while
    // label and value give way.
    const qreal arrowLeft = rect.right() - 4 - kSelectorArrow;
    // The extra 1 keeps rounding from eliding a label that just fits; the limit stops it at the
    // arrow.
    lineText(painter, QRectF(x, rect.top(), std::min(labelWidth + 1, arrowLeft - x), rect.height()), labelFont,
             color(kGrey), label, Qt::AlignLeft | Qt::AlignVCenter);
    // Advances by the label's full width even if it was shortened, so the value may have no room
    // left; its width is then held at 0. At the width from selectorWidth, 152 in the example
    // there, the value gets exactly its 50.
    x += labelWidth + 8;
    if (!current.isEmpty()) {
        lineText(painter, QRectF(x, rect.top(), std::max<qreal>(0, arrowLeft - 2 - x), rect.height()),
                 font(fontFamily, 12, 600), color(kInk), current, Qt::AlignLeft | Qt::AlignVCenter);
    }
    AppIcon::paint(painter, QRectF(arrowLeft, rect.center().y() - kSelectorArrow / 2, kSelectorArrow, kSelectorArrow),
                      AppIconKind::dropDown, color(kTitleInk));
    painter.restore();
}
