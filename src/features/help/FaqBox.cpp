#include "features/help/FaqBox.h"

#include <QLayout>

QSize FaqBox::hintOf(const QWidget* box)
{
    const QLayout* layout = box->layout();
    if (!layout)
        return box->QWidget::sizeHint();
    const QMargins margins = box->contentsMargins();
    return layout->sizeHint() + QSize(margins.left() + margins.right(), margins.top() + margins.bottom());
}
