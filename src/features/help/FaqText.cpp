#include "features/help/FaqText.h"

#include <QEvent>

FaqText::FaqText(const QString& text, QWidget* parent)
    : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
    setWordWrap(true);
    setText(text);
}

void FaqText::showText(const QString& text)
{
    heights_.clear();
    setText(text);
}

int FaqText::heightForWidth(int width) const
{
    // A text set by any means (QLabel::setText included) is measured afresh.
    if (text() != measured_) {
        heights_.clear();
        measured_ = text();
    }
    const auto known = heights_.constFind(width);
    if (known != heights_.constEnd())
        return *known;
    // A window resized by dragging passes through many widths; the last few matter.
    if (heights_.size() > 64)
        heights_.clear();
    const int height = QLabel::heightForWidth(width);
    heights_.insert(width, height);
    return height;
}

void FaqText::changeEvent(QEvent* event)
{
    switch (event->type()) {
    case QEvent::FontChange:
    case QEvent::StyleChange:
    case QEvent::ContentsRectChange:
        heights_.clear();
        break;
    default:
        break;
    }
    QLabel::changeEvent(event);
}
