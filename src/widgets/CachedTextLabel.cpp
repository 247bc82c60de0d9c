/*
 * Measures and paints the label from kept text layouts. The size hints, heightForWidth and
 * oneLineWidth go through sizeForWidth and textBounds to laidOut, and paintEvent calls laidOut
 * directly, so measuring and drawing share the same line breaks. laidOut first calls follow, which
 * compares the label's present properties with the last snapshot and drops what is stale. The
 * caches are mutable and change inside const methods, so a reference from laidOut holds until its
 * slot is refilled or the text, font or wrapping changes.
 */
#include "widgets/CachedTextLabel.h"

#include <QFontMetrics>
#include <QFontMetricsF>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>
#include <QTextLine>
#include <QTextOption>
#include <cmath>

namespace {

// Past any width a label gets: one line, never broken.
constexpr qreal kUnbounded = 0x01000000;

} // namespace

CachedTextLabel::CachedTextLabel(const QString& text, QWidget* parent)
    : QLabel(text, parent)
{
    setTextFormat(Qt::PlainText);
}

CachedTextLabel::Shape CachedTextLabel::shape() const
{
    return {text(), font(), wordWrap(), margin(), indent(), int(alignment()), contentsMargins(), minimumSize(),
            maximumSize(), frameWidth()};
}

void CachedTextLabel::follow() const
{
    // QLabel's setters are not virtual: what the layouts and sizes depend on is
    // compared when they are asked for.
    Shape now = shape();
    if (now == shape_)
        return;
    // Margins, alignment and size limits change the hints but not the line breaks, so the layouts
    // survive a change of those.
    const bool relay = now.text != shape_.text || now.font != shape_.font || now.wrap != shape_.wrap;
    shape_ = std::move(now);
    hint_.reset();
    minimumHint_.reset();
    if (relay)
        for (Lines& lines : lines_)
            lines = Lines();
}

const CachedTextLabel::Lines& CachedTextLabel::laidOut(qreal lineWidth) const
{
    // Must come before any cache lookup, or a layout of the former text could be returned.
    follow();
    // A width that holds the longest line breaks the text as no width at all does.
    if (shape_.wrap && lineWidth < kUnbounded) {
        // This recursion goes one level deep, because the unbounded width fails the test above.
        const Lines& unbounded = laidOut(kUnbounded);
        if (lineWidth >= unbounded.width)
            return unbounded;
    }
    for (const Lines& lines : lines_)
        if (lines.layout && lines.lineWidth == lineWidth)
            return lines;
    // The unbounded layout stays: every width is compared with it.
    if (lines_[next_].lineWidth == kUnbounded)
        next_ = (next_ + 1) % lines_.size();
    // The slots are refilled in turn, so a fifth distinct width replaces the oldest bounded
    // layout.
    Lines& lines = lines_[next_];
    next_ = (next_ + 1) % lines_.size();
    // QTextLayout does not break at a newline character, so newlines become line separators in a
    // copy; shape_.text keeps the original for comparison.
    QString shown = shape_.text;
    for (QChar& c : shown) {
        if (c == QLatin1Char('\r'))
            c = QLatin1Char(' ');
        else if (c == QLatin1Char('\n'))
            c = QChar::LineSeparator;
    }
    lines = Lines();
    lines.lineWidth = lineWidth;
    lines.layout = std::make_unique<QTextLayout>(shown, shape_.font);
    QTextOption option;
    option.setTextDirection(shape_.text.isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight);
    option.setAlignment(Qt::AlignLeft);
    // Without wrapping, trailing spaces count towards the natural width of the line.
    if (!shape_.wrap)
        option.setFlags(QTextOption::IncludeTrailingSpaces);
    lines.layout->setTextOption(option);
    // Keeps the shaped glyphs after endLayout, so that later paints need not shape the text again.
    lines.layout->setCacheEnabled(true);
    // Lines on whole pixels, the font's leading between them.
    const qreal leading = QFontMetricsF(shape_.font).leading();
    qreal height = -leading;
    lines.layout->beginLayout();
    for (QTextLine line = lines.layout->createLine(); line.isValid(); line = lines.layout->createLine()) {
        // The width has to be set before the line is measured: this call decides how much text the
        // line takes. At width 0 a wrapped line still takes one word, which is how the minimum
        // hint finds the widest word.
        line.setLineWidth(lineWidth);
        height = std::ceil(height + leading);
        line.setPosition(QPointF(0, height));
        height += line.ascent() + line.descent();
        lines.width = std::max(lines.width, line.naturalTextWidth());
    }
    lines.layout->endLayout();
    lines.height = height;
    return lines;
}

int CachedTextLabel::visualAlignment() const
{
    // The direction comes from the text, not from the widget's layout: a left-aligned label with
    // right-to-left text counts as right-aligned unless its alignment is absolute.
    return int(QStyle::visualAlignment(text().isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight, alignment()));
}

int CachedTextLabel::frameIndent(bool full) const
{
    // The result may be negative when no indent is set, so callers apply it only when it is above
    // 0.
    if (indent() >= 0 || !frameWidth())
        return indent();
    const int x = fontMetrics().horizontalAdvance(QLatin1Char('x'));
    return full ? x - 2 * margin() : x / 2 - margin();
}

QRect CachedTextLabel::textBounds(int width) const
{
    const Lines& lines = laidOut(wordWrap() ? std::max(0, width) : kUnbounded);
    // Centring left out, as QLabel leaves it out when it measures.
    qreal x = 0;
    if (visualAlignment() & Qt::AlignRight)
        x = width - lines.width;
    // Rounds outwards, so a text 40.2 wide measures 41 and is not cut.
    return QRectF(x, 0, lines.width, lines.height).toAlignedRect();
}

QSize CachedTextLabel::sizeForWidth(int width) const
{
    // A minimum width also replaces the -1 of a hint request, which then skips the search for a
    // narrower width below.
    if (minimumWidth() > 0)
        width = std::max(width, minimumWidth());
    const QMargins c = contentsMargins();
    int hextra = 2 * margin();
    int vextra = hextra;
    const int align = visualAlignment();
    if (const int m = frameIndent(true); m > 0) {
        if (align & (Qt::AlignLeft | Qt::AlignRight))
            hextra += m;
        if (align & (Qt::AlignTop | Qt::AlignBottom))
            vextra += m;
    }
    const QFontMetrics metrics = fontMetrics();
    const bool tryWidth = width < 0 && wordWrap();
    if (tryWidth)
        width = std::min(metrics.averageCharWidth() * 80, maximumSize().width());
    else if (width < 0)
        width = 2000;
    width -= hextra + c.left() + c.right();
    // With a starting width of 560 and no margins, a wrapped text under four line spacings high
    // and wider than 280 is measured again at 280; if it is then under two line spacings and wider
    // than 140, it is measured again at 140.
    QRect bounds = textBounds(width);
    // A wrapped text picks a narrower width while it stays short.
    if (tryWidth && bounds.height() < 4 * metrics.lineSpacing() && bounds.width() > width / 2)
        bounds = textBounds(width / 2);
    if (tryWidth && bounds.height() < 2 * metrics.lineSpacing() && bounds.width() > width / 4)
        bounds = textBounds(width / 4);
    return (bounds.size() + QSize(hextra + c.left() + c.right(), vextra + c.top() + c.bottom())).expandedTo(minimumSize());
}

// An empty label has nothing to lay out: QLabel's own measures there.
QSize CachedTextLabel::sizeHint() const
{
    if (text().isEmpty())
        return QLabel::sizeHint();
    // A style sheet may change the font when it is applied, so polishing comes before measuring.
    ensurePolished();
    return ownHint();
}

QSize CachedTextLabel::ownHint() const
{
    // Resets hint_ if a property changed, so it must run before the test.
    follow();
    if (!hint_)
        hint_ = sizeForWidth(-1);
    return *hint_;
}

QSize CachedTextLabel::minimumSizeHint() const
{
    if (text().isEmpty())
        return QLabel::minimumSizeHint();
    ensurePolished();
    follow();
    // One line's height (unless the text is shorter still) and the widest word's width.
    if (!minimumHint_)
        minimumHint_ = QSize(sizeForWidth(0).width(), std::min(sizeForWidth(QWIDGETSIZE_MAX).height(), ownHint().height()));
    return *minimumHint_;
}

int CachedTextLabel::oneLineWidth() const
{
    if (text().isEmpty())
        return QLabel::sizeHint().width();
    ensurePolished();
    // A width this large leaves the wrapping nothing to break, so explicit newlines alone split
    // the text.
    return sizeForWidth(QWIDGETSIZE_MAX).width();
}

int CachedTextLabel::heightForWidth(int width) const
{
    return text().isEmpty() ? QLabel::heightForWidth(width) : sizeForWidth(width).height();
}

void CachedTextLabel::paintEvent(QPaintEvent* event)
{
    QRect room = contentsRect().adjusted(margin(), margin(), -margin(), -margin());
    const int align = visualAlignment();
    if (const int m = frameIndent(false); m > 0) {
        if (align & Qt::AlignLeft)
            room.setLeft(room.left() + m);
        if (align & Qt::AlignRight)
            room.setRight(room.right() - m);
        if (align & Qt::AlignTop)
            room.setTop(room.top() + m);
        if (align & Qt::AlignBottom)
            room.setBottom(room.bottom() - m);
    }
    // The pointer leads into the cache, so nothing between here and the last draw may ask for
    // another width.
    const Lines* lines = text().isEmpty() ? nullptr : &laidOut(wordWrap() ? std::max(0, room.width()) : kUnbounded);
    // A text cut at its room's edge, or set flush right, is rare: QLabel's own way there.
    if (!lines || lines->width > room.width() || lines->height > room.height() || (align & Qt::AlignRight)) {
        QLabel::paintEvent(event);
        return;
    }
    QPainter painter(this);
    drawFrame(&painter);
    QStyleOption option;
    option.initFrom(this);
    painter.setPen(QPen(option.palette.brush(foregroundRole()), painter.pen().widthF()));
    qreal y = 0;
    if (align & Qt::AlignBottom)
        y = room.height() - lines->height;
    else if (align & Qt::AlignVCenter)
        y = (room.height() - lines->height) / 2;
    for (int i = 0; i < lines->layout->lineCount(); ++i) {
        const QTextLine line = lines->layout->lineAt(i);
        // Each line is centred by its own advance, so lines of different lengths get different
        // offsets.
        const qreal x = align & Qt::AlignHCenter ? (room.width() - line.horizontalAdvance()) / 2 : 0;
        line.draw(&painter, QPointF(room.x() + x, room.y() + y));
    }
}
