/*
 * Shows a summary renderer as a widget: setting one lays it out and fixes the height, a resize
 * lays it out again, and painting draws nothing until one is set.
 */
#include "features/stats/StatsSummaryView.h"

#include <QPainter>
#include <cmath>

StatsSummaryView::StatsSummaryView(QWidget* parent)
    : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void StatsSummaryView::setRenderer(StatsSummaryRenderer renderer)
{
    renderer_ = std::move(renderer);
    renderer_->layout(width());
    // Rounded up so that a fractional height keeps its last row: 71.2 becomes 72.
    setFixedHeight(int(std::ceil(renderer_->size().height())));
    update();
}

QSize StatsSummaryView::sizeHint() const
{
    return renderer_ ? QSize(400, int(std::ceil(renderer_->size().height()))) : QSize(400, 0);
}

void StatsSummaryView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (renderer_)
        renderer_->layout(width());
}

void StatsSummaryView::paintEvent(QPaintEvent*)
{
    if (!renderer_)
        return;
    QPainter painter(this);
    renderer_->paint(painter);
}
