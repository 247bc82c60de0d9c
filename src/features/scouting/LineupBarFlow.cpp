/*
 * Places items in lines, starting a new line when the next item would not fit. heightForWidth()
 * and setGeometry() share arrange(), one only measuring and the other also moving the items, so
 * the height promised to the parent matches the placement. The layout owns its items, but only
 * clearWidgets() also disposes of their widgets.
 */
#include "features/scouting/LineupBarFlow.h"

#include <QWidget>

LineupBarFlow::LineupBarFlow(QWidget* parent, int spacing)
    : QLayout(parent)
{
    setSpacing(spacing);
    setContentsMargins(0, 0, 0, 0);
}

LineupBarFlow::~LineupBarFlow()
{
    while (QLayoutItem* item = takeAt(0))
        delete item;
}

void LineupBarFlow::addItem(QLayoutItem* item)
{
    items_.append(item);
}

QLayoutItem* LineupBarFlow::itemAt(int index) const
{
    return index >= 0 && index < items_.size() ? items_.at(index) : nullptr;
}

QLayoutItem* LineupBarFlow::takeAt(int index)
{
    return index >= 0 && index < items_.size() ? items_.takeAt(index) : nullptr;
}

int LineupBarFlow::heightForWidth(int width) const
{
    return arrange(QRect(0, 0, width, 0), false);
}

QSize LineupBarFlow::sizeHint() const
{
    return minimumSize();
}

QSize LineupBarFlow::minimumSize() const
{
    QSize size;
    // Only the widest item sets the width, since the others can wrap below it; the real height
    // comes from heightForWidth().
    for (const QLayoutItem* item : items_)
        size = size.expandedTo(item->minimumSize());
    const QMargins m = contentsMargins();
    return size + QSize(m.left() + m.right(), m.top() + m.bottom());
}

void LineupBarFlow::setGeometry(const QRect& rect)
{
    QLayout::setGeometry(rect);
    arrange(rect, true);
}

void LineupBarFlow::clearWidgets()
{
    while (QLayoutItem* item = takeAt(0)) {
        if (QWidget* w = item->widget()) {
            w->hide();
            // Deferred deletion lets a widget be cleared from within its own signal; hiding it
            // first takes it off the screen at once.
            w->deleteLater();
        }
        delete item;
    }
    invalidate();
}

int LineupBarFlow::arrange(const QRect& rect, bool apply) const
{
    const QMargins m = contentsMargins();
    const QRect area = rect.adjusted(m.left(), m.top(), -m.right(), -m.bottom());
    int x = area.x();
    int y = area.y();
    int lineHeight = 0;
    for (QLayoutItem* item : items_) {
        if (item->widget() && item->widget()->isHidden())
            continue;
        const QSize hint = item->sizeHint();
        const QSize size(std::min(hint.width(), std::max(0, area.width())), hint.height());
        // QRect::right() is x + width - 1, hence the + 1. In a width of 100 with spacing 8, items
        // 40 wide start at 0 and 48; the third would end at 136 and wraps. The lineHeight test
        // keeps a line's first item from wrapping.
        if (x + size.width() > area.right() + 1 && lineHeight > 0) {
            x = area.x();
            y += lineHeight + spacing();
            lineHeight = 0;
        }
        if (apply)
            item->setGeometry(QRect(QPoint(x, y), size));
        x += size.width() + spacing();
        lineHeight = std::max(lineHeight, size.height());
    }
    return y + lineHeight - rect.y() + m.bottom();
}
