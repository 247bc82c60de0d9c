/*
 * Keeps the full text apart from the shortened one QLabel draws. refit() derives the drawn text
 * from full_ after a change of text, size, font or style, while sizeHint() measures full_, so a
 * shortened label still asks for its whole width.
 */
#include "widgets/ElidedLabel.h"

#include <QEvent>
#include <QFontMetrics>
#include <algorithm>

ElidedLabel::ElidedLabel(const QString& text, QWidget* parent)
    : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
    setWordWrap(false);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setFullText(text);
}

void ElidedLabel::setFullText(const QString& text)
{
    // One line: a line break would otherwise be drawn as a second line.
    full_ = QString(text).replace(u'\n', u' ');
    updateGeometry();
    refit();
}

QSize ElidedLabel::sizeHint() const
{
    const QFontMetrics metrics(font());
    const QMargins m = contentsMargins();
    return { metrics.horizontalAdvance(full_) + m.left() + m.right() + 2 * margin() + 1,
        metrics.height() + m.top() + m.bottom() + 2 * margin() };
}

QSize ElidedLabel::minimumSizeHint() const
{
    const QSize natural = sizeHint();
    // A text 15 px wide keeps 15 as its minimum; one of 200 may shrink to 24.
    return { std::min(natural.width(), 24), natural.height() };
}

void ElidedLabel::resizeEvent(QResizeEvent* event)
{
    QLabel::resizeEvent(event);
    refit();
}

void ElidedLabel::changeEvent(QEvent* event)
{
    QLabel::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
        updateGeometry();
        refit();
    }
}

void ElidedLabel::refit()
{
    const int room = contentsRect().width() - 2 * margin();
    // With no room, as before a layout has given it a width, the text stays whole and isElided()
    // is false.
    const QString shown = room <= 0 ? full_ : fontMetrics().elidedText(full_, Qt::ElideRight, room);
    if (shown != QLabel::text())
        QLabel::setText(shown);
}
