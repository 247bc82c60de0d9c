#include "features/help/FaqBox.h"

#include <QImage>
#include <QLayout>
#include <QPainter>

QSize FaqBox::hintOf(const QWidget* box)
{
    const QLayout* layout = box->layout();
    if (!layout)
        return box->QWidget::sizeHint();
    const QMargins margins = box->contentsMargins();
    return layout->sizeHint() + QSize(margins.left() + margins.right(), margins.top() + margins.bottom());
}

QColor FaqBox::over(const QColor& tint, const QColor& under)
{
    // Blended by the painter itself, so that the colour is the one it would blend.
    QImage pixel(1, 1, QImage::Format_ARGB32_Premultiplied);
    pixel.fill(under);
    QPainter(&pixel).fillRect(pixel.rect(), tint);
    return pixel.pixelColor(0, 0);
}
