/*
 * Answers heightForWidth() from a small store of earlier results, as long as nothing else the
 * height depends on has changed. Changes of text or settings are found by comparing shapes at each
 * question, style and layout events empty the store directly, and QLabel is asked only when no
 * entry fits.
 */
#include "widgets/WrappingLabel.h"

#include <QEvent>

WrappingLabel::WrappingLabel(const QString& text, QWidget* parent)
    : QLabel(text, parent)
{
    setWordWrap(true);
}

WrappingLabel::Shape WrappingLabel::shape() const
{
    return {text(), font(), contentsMargins(), margin(), indent(), int(alignment()), int(textFormat()), wordWrap()};
}

int WrappingLabel::heightForWidth(int width) const
{
    Shape now = shape();
    if (!(now == shape_)) {
        shape_ = std::move(now);
        heights_.fill(Height());
    }
    for (const Height& known : heights_)
        if (known.width == width)
            return known.height;
    const int height = QLabel::heightForWidth(width);
    heights_[next_] = {width, height};
    // Eight slots used in turn: after slot 7 the index returns to 0 and the oldest entry is
    // overwritten.
    next_ = (next_ + 1) % heights_.size();
    return height;
}

bool WrappingLabel::event(QEvent* event)
{
    // A style sheet's padding or a new style changes the room the text gets.
    switch (event->type()) {
    case QEvent::StyleChange:
    case QEvent::FontChange:
    case QEvent::ContentsRectChange:
    case QEvent::LayoutDirectionChange:
    case QEvent::Polish:
        heights_.fill(Height());
        break;
    default:
        break;
    }
    return QLabel::event(event);
}
