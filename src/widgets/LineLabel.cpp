/*
 * Measures and draws a one-line plain text from a single QTextLayout kept between calls. Both size
 * hints and the paint go through laidOut(), which lays the text out again only when the text or
 * the font has changed, and refreshes the cached text, width and height with it. Painting is
 * handed to QLabel when there is no text or the text is larger than its room.
 */
#include "widgets/LineLabel.h"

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

LineLabel::LineLabel(const QString& text, QWidget* parent)
    : QLabel(text, parent)
{
    setTextFormat(Qt::PlainText);
}

const QTextLayout* LineLabel::laidOut() const
{
    const QString shown = text();
    // An empty text leaves layout_ null, so it takes the path below each time, which then only
    // clears the cache.
    if (layout_ && shown == text_ && font() == font_)
        return layout_.get();
    text_ = shown;
    font_ = font();
    layout_.reset();
    width_ = height_ = 0;
    if (shown.isEmpty())
        return nullptr;
    layout_ = std::make_unique<QTextLayout>(shown, font_);
    QTextOption option;
    option.setTextDirection(shown.isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight);
    option.setFlags(QTextOption::IncludeTrailingSpaces);
    layout_->setTextOption(option);
    // Keeps the shaped glyphs after endLayout(), so that later draws do not shape the text again.
    layout_->setCacheEnabled(true);
    layout_->beginLayout();
    QTextLine line = layout_->createLine();
    line.setLineWidth(kUnbounded);
    line.setPosition(QPointF(0, 0));
    layout_->endLayout();
    width_ = line.naturalTextWidth();
    height_ = line.height();
    return layout_.get();
}

int LineLabel::frameIndent(bool full) const
{
    // Without a frame, or with an indent set, indent() is passed on as it is; the -1 of an unset
    // one fails the callers' m > 0. Otherwise an x 10 pixels wide and a margin of 2 give 6 for the
    // hints and 3 for drawing.
    if (indent() >= 0 || !frameWidth())
        return indent();
    const int x = fontMetrics().horizontalAdvance(QLatin1Char('x'));
    return full ? x - 2 * margin() : x / 2 - margin();
}

QSize LineLabel::sizeHint() const
{
    // The style sheet's font has to be in place before the text is measured.
    ensurePolished();
    if (text().isEmpty())
        return QLabel::sizeHint();
    laidOut();
    int hextra = 2 * margin();
    int vextra = hextra;
    const int align = int(QStyle::visualAlignment(text_.isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight, alignment()));
    if (const int m = frameIndent(true); m > 0) {
        // Only an edge the text is aligned to needs the indent; a centred axis adds nothing.
        if (align & (Qt::AlignLeft | Qt::AlignRight))
            hextra += m;
        if (align & (Qt::AlignTop | Qt::AlignBottom))
            vextra += m;
    }
    const QMargins c = contentsMargins();
    // As QFontMetrics::boundingRect gives it: the text's box grown to whole pixels.
    const QSize text(int(std::ceil(width_)), int(std::ceil(height_)));
    return (text + QSize(hextra + c.left() + c.right(), vextra + c.top() + c.bottom())).expandedTo(minimumSize());
}

QSize LineLabel::minimumSizeHint() const
{
    // A text that does not wrap needs its whole line.
    return sizeHint();
}

void LineLabel::paintEvent(QPaintEvent* event)
{
    const QTextLayout* layout = laidOut();
    QRect room = contentsRect().adjusted(margin(), margin(), -margin(), -margin());
    const int align = int(QStyle::visualAlignment(text_.isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight, alignment()));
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
    // A text cut at its room's edge is rare on a card: QLabel's own way there.
    if (!layout || width_ > room.width() || height_ > room.height()) {
        QLabel::paintEvent(event);
        return;
    }
    QPainter painter(this);
    drawFrame(&painter);
    QStyleOption option;
    option.initFrom(this);
    painter.setPen(QPen(option.palette.brush(foregroundRole()), painter.pen().widthF()));
    const QTextLine line = layout->lineAt(0);
    const qreal advance = line.horizontalAdvance();
    // Both stay 0 for left and top. In a room 100 wide, an advance of 40 starts at 60 when
    // right-aligned and at 30 when centred.
    qreal x = 0;
    qreal y = 0;
    if (align & Qt::AlignRight)
        x = room.width() - advance;
    else if (align & Qt::AlignHCenter)
        x = (room.width() - advance) / 2;
    if (align & Qt::AlignBottom)
        y = room.height() - height_;
    else if (align & Qt::AlignVCenter)
        y = (room.height() - height_) / 2;
    line.draw(&painter, QPointF(room.x() + x, room.y() + y));
}
