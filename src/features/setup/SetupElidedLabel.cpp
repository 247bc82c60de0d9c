/*
 * Paints a single line of text, shortened to the width the widget has at that moment. The full
 * text stays stored, so widening the widget brings it back.
 */
#include "features/setup/SetupElidedLabel.h"

#include <QPainter>

SetupElidedLabel::SetupElidedLabel(const QString& text, QWidget* parent)
    : QWidget(parent)
    , text_(text)
{
    // Ignoring the width hint lets a layout make the label narrower than its text.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
}

void SetupElidedLabel::setText(const QString& text)
{
    text_ = text;
    // The size hint depends on the text, so layouts have to ask for it again.
    updateGeometry();
    update();
}

void SetupElidedLabel::setColor(const QColor& color)
{
    color_ = color;
    update();
}

void SetupElidedLabel::setAlignment(Qt::Alignment alignment)
{
    alignment_ = alignment;
    update();
}

QString SetupElidedLabel::shownText() const
{
    return fontMetrics().elidedText(text_, Qt::ElideRight, contentsRect().width());
}

QSize SetupElidedLabel::sizeHint() const
{
    const QFontMetrics fm = fontMetrics();
    return QSize(fm.horizontalAdvance(text_) + 2, fm.height() + 2);
}

QSize SetupElidedLabel::minimumSizeHint() const
{
    return QSize(fontMetrics().horizontalAdvance(QStringLiteral("W…")), fontMetrics().height() + 2);
}

void SetupElidedLabel::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // Until setColor() supplies a valid colour, the palette's text colour is used.
    p.setPen(color_.isValid() ? color_ : palette().color(QPalette::WindowText));
    p.drawText(contentsRect(), int(alignment_) | Qt::TextSingleLine, shownText());
}
