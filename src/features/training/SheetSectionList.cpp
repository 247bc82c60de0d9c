/*
 * Stacks cards in a column without a layout and lets them be dragged by their grips. A press on a
 * grip records the row and where it was held, each move shifts dragTop_ and places all rows again
 * around the free slot, and the release reports the move. dragging_ is -1 unless a drag is
 * running, and dragTop_ and grabOffset_ have a meaning only during one. The list does not reorder
 * rows_ itself: whoever receives moved() has to change the order.
 */
#include "features/training/SheetSectionList.h"

#include "core/AppIcon.h"
#include "widgets/AppColors.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollArea>
#include <QToolButton>
#include <algorithm>

SheetSectionList::SheetSectionList(bool reorderable, const QString& handleTip, QWidget* parent)
    : QWidget(parent)
    , reorderable_(reorderable)
    , handleTip_(handleTip)
{
    setObjectName(QStringLiteral("sheet-section"));
    // The height is fixed to the size hint, so spare room is not spread over the column.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void SheetSectionList::addCard(const QString& id, QWidget* card)
{
    Row r;
    r.id = id;
    r.row = new QWidget(this);
    r.row->setObjectName(QStringLiteral("sheet-row"));
    auto* line = new QHBoxLayout(r.row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(4);
    if (reorderable_) {
        r.handle = new QToolButton(r.row);
        r.handle->setObjectName(QStringLiteral("sheet-drag-handle"));
        r.handle->setIcon(AppIcon::icon(AppIconKind::dragHandle, QColor::fromRgba(AppColors::muted), 24));
        r.handle->setIconSize(QSize(24, 24));
        r.handle->setAutoRaise(true);
        r.handle->setCursor(Qt::OpenHandCursor);
        r.handle->setToolTip(handleTip_);
        r.handle->setAccessibleName(handleTip_);
        // The grip's mouse and key events arrive in eventFilter() through this; the button has no
        // signal connected.
        r.handle->installEventFilter(this);
        line->addWidget(r.handle, 0, Qt::AlignVCenter);
    }
    card->setParent(r.row);
    line->addWidget(card, 1);
    rows_.append(r);
    // A child added to a parent that is already visible stays hidden until it is shown.
    r.row->show();
    updateGeometry();
    layoutRows();
}

QStringList SheetSectionList::ids() const
{
    QStringList result;
    for (const Row& r : rows_)
        result << r.id;
    return result;
}

QToolButton* SheetSectionList::handleAt(int index) const
{
    // Null also for a valid index when the list is not reorderable, as its rows have no grip.
    return index >= 0 && index < rows_.size() ? rows_[index].handle : nullptr;
}

QWidget* SheetSectionList::rowAt(int index) const
{
    return index >= 0 && index < rows_.size() ? rows_[index].row : nullptr;
}

int SheetSectionList::rowHeight(int index) const
{
    return rowHeightAt(index, width());
}

int SheetSectionList::rowHeightAt(int index, int width) const
{
    // The index is not checked here, so callers have to pass a valid one. Before the list has a
    // width, the row's plain size hint is used.
    const QWidget* row = rows_[index].row;
    if (width > 0 && row->hasHeightForWidth())
        return row->heightForWidth(width);
    return row->sizeHint().height();
}

int SheetSectionList::totalHeight(int width) const
{
    int total = 0;
    // Spacing goes between rows only: heights of 40, 50 and 60 give 150 + 20 = 170.
    for (int i = 0; i < rows_.size(); ++i)
        total += rowHeightAt(i, width) + (i > 0 ? kSpacing : 0);
    return total;
}

QSize SheetSectionList::sizeHint() const
{
    return { 200, totalHeight(width()) };
}

QSize SheetSectionList::minimumSizeHint() const
{
    return { 0, totalHeight(width()) };
}

bool SheetSectionList::hasHeightForWidth() const
{
    // One wrapping card is enough to make the whole column's height depend on its width.
    return std::any_of(rows_.cbegin(), rows_.cend(), [](const Row& r) { return r.row->hasHeightForWidth(); });
}

int SheetSectionList::heightForWidth(int width) const
{
    return totalHeight(width);
}

// The rows have no layout above them: when one of them changes its size (a style
// applied on first show, a longer text) the column measures itself again.
bool SheetSectionList::event(QEvent* event)
{
    if (event->type() == QEvent::LayoutRequest) {
        updateGeometry();
        layoutRows();
    }
    return QWidget::event(event);
}

void SheetSectionList::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    layoutRows();
}

int SheetSectionList::indexOfHandle(const QObject* handle) const
{
    for (int i = 0; i < rows_.size(); ++i)
        if (rows_[i].handle == handle)
            return i;
    return -1;
}

// Where the dragged card would land: after every other card whose middle lies above
// the dragged card's middle.
int SheetSectionList::dropIndex() const
{
    // Needs a running drag, since it looks up the dragged row. The others are stacked as if that
    // row were gone: with three cards of 40, the first dragged to top 45 has its middle at 65, the
    // others theirs at 20 and 70, so the result is 1.
    const int middle = dragTop_ + rowHeight(dragging_) / 2;
    int y = 0;
    int index = 0;
    for (int i = 0; i < rows_.size(); ++i) {
        if (i == dragging_)
            continue;
        const int h = rowHeight(i);
        if (y + h / 2 < middle)
            ++index;
        y += h + kSpacing;
    }
    return index;
}

void SheetSectionList::layoutRows()
{
    const int w = width();
    QList<int> order;
    for (int i = 0; i < rows_.size(); ++i)
        if (i != dragging_)
            order << i;
    // dropIndex() counts positions among the other rows, which is just what `order` holds at this
    // point.
    if (dragging_ >= 0)
        order.insert(dropIndex(), dragging_);
    int y = 0;
    for (int i : order) {
        const int h = rowHeight(i);
        // The dragged card follows the pointer; its slot stays free for it.
        const int top = i == dragging_ ? dragTop_ : y;
        rows_[i].row->setGeometry(0, top, w, h);
        y += h + kSpacing;
    }
    // Raised so that it is drawn over the cards it passes.
    if (dragging_ >= 0)
        rows_[dragging_].row->raise();
}

void SheetSectionList::finishDrag()
{
    const int from = dragging_;
    // The target has to be found before dragging_ is cleared. It is the position after the card
    // has been taken out: A moved from 0 to 2 in A, B, C means B, C, A. The signal goes out last,
    // once the rows are back in their slots, and a card dropped where it came from sends none.
    const int to = dropIndex();
    dragging_ = -1;
    if (from >= 0)
        rows_[from].handle->setCursor(Qt::OpenHandCursor);
    layoutRows();
    if (from >= 0 && from != to)
        Q_EMIT moved(from, to);
}

bool SheetSectionList::eventFilter(QObject* watched, QEvent* event)
{
    const int index = indexOfHandle(watched);
    if (index < 0)
        return QWidget::eventFilter(watched, event);
    auto* handle = rows_[index].handle;
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() != Qt::LeftButton)
            break;
        dragging_ = index;
        dragTop_ = rows_[index].row->y();
        // The distance from the row's top to the pointer. Held at 62 in a row at 50, it is 12, so
        // a pointer at 90 puts the row at 78 and the card does not jump at the first move.
        grabOffset_ = handle->mapTo(this, mouse->position().toPoint()).y() - dragTop_;
        handle->setCursor(Qt::ClosedHandCursor);
        layoutRows();
        return true;
    }
    case QEvent::MouseMove: {
        if (dragging_ != index)
            break;
        auto* mouse = static_cast<QMouseEvent*>(event);
        // Mapped to the list because the grip moves along with its row, so positions within the
        // grip would shift during the drag.
        const int top = handle->mapTo(this, mouse->position().toPoint()).y() - grabOffset_;
        // The inner max keeps the upper bound from going below 0, as std::clamp needs ordered
        // limits.
        dragTop_ = std::clamp(top, 0, std::max(0, height() - rows_[index].row->height()));
        layoutRows();
        // Near the edge of the visible part the page scrolls along, so a card can be
        // carried past what fits on the screen.
        for (QWidget* up = parentWidget(); up; up = up->parentWidget()) {
            if (auto* area = qobject_cast<QScrollArea*>(up)) {
                const int h = rows_[index].row->height();
                const QPoint middle = mapTo(area->widget(), QPoint(0, dragTop_ + h / 2));
                // Half the height plus 24 around the card's middle keeps the whole card and a
                // strip of 24 in view; for a height of 60 that is 54 each way. Only the nearest
                // scroll area is moved.
                area->ensureVisible(middle.x(), middle.y(), 0, h / 2 + 24);
                break;
            }
        }
        return true;
    }
    case QEvent::MouseButtonRelease:
        if (dragging_ != index)
            break;
        finishDrag();
        return true;
    case QEvent::KeyPress: {
        auto* key = static_cast<QKeyEvent*>(event);
        const int step = key->key() == Qt::Key_Up ? -1 : key->key() == Qt::Key_Down ? 1 : 0;
        // Arrow keys are not used for moving while the mouse is dragging a card.
        if (step == 0 || dragging_ >= 0)
            break;
        const int to = index + step;
        // At either end nothing is reported, but the key is still taken, so the button does not
        // use it to move the focus.
        if (to >= 0 && to < rows_.size())
            Q_EMIT moved(index, to);
        return true;
    }
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}
