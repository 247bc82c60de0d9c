#include "widgets/LazyRowList.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QFocusEvent>
#include <QPainter>
#include <QPaintEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <algorithm>

LazyRowList::LazyRowList(int count, Divider divider, QWidget* parent)
    : QWidget(parent)
    , count_(std::max(0, count))
    , divider_(divider)
    , heights_(size_t(count_), 0)
    , measured_(size_t(count_), 0)
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // Tab comes to the list in its place on the page and goes on to a row.
    setFocusPolicy(Qt::TabFocus);
    // Fires in the next turn: the rows made until then were made in this one.
    turnEnd_ = new QTimer(this);
    turnEnd_->setSingleShot(true);
    turnEnd_->setInterval(0);
    connect(turnEnd_, &QTimer::timeout, this, [this] { madeThisTurn_ = 0; });
    // A timer, not a posted call: the event loop hands out every posted event before
    // any timer, so a posted fill would run in the same stretch as the scroll that
    // asked for it, and the window's own timers (an animation's frame) would wait for both.
    fillLater_ = new QTimer(this);
    fillLater_->setSingleShot(true);
    fillLater_->setInterval(0);
    connect(fillLater_, &QTimer::timeout, this, [this] { fill(true); });
}

void LazyRowList::begin()
{
    if (count_ > 0) {
        QWidget* sample = makeRow(0);
        sample->ensurePolished();
        estimate_ = sample->sizeHint().height();
        delete sample;
    }
    std::fill(heights_.begin(), heights_.end(), estimate_);
    placeAll();
}

QWidget* LazyRowList::rowAt(int index) const
{
    const auto it = made_.find(index);
    return it == made_.end() ? nullptr : it->second;
}

QList<QWidget*> LazyRowList::madeRows() const
{
    QList<QWidget*> rows;
    for (const auto& [index, row] : made_)
        rows << row;
    return rows;
}

QWidget* LazyRowList::reveal(int index)
{
    if (index < 0 || index >= count())
        return nullptr;
    if (auto* area = qobject_cast<QScrollArea*>(area_.data()); area && area->widget()) {
        const int half = heights_[size_t(index)] / 2;
        const QPoint centre = mapTo(area->widget(), QPoint(width() / 2, tops_[size_t(index)] + half));
        area->ensureVisible(centre.x(), centre.y(), 0, half);
    }
    fill();
    if (!rowAt(index)) {
        make(index);
        placeAll();
    }
    return rowAt(index);
}

QSize LazyRowList::sizeHint() const
{
    return QSize(0, total());
}

int LazyRowList::rowHeight(QWidget* row, int width) const
{
    return row->hasHeightForWidth() && width > 0 ? row->heightForWidth(width) : row->sizeHint().height();
}

bool LazyRowList::typical(QWidget*) const
{
    return true;
}

void LazyRowList::dropping(int, QWidget*) { }

bool LazyRowList::event(QEvent* event)
{
    // A made row changed its height (it was opened or closed).
    if (event->type() == QEvent::LayoutRequest) {
        remeasure();
        fill();
    }
    return QWidget::event(event);
}

void LazyRowList::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    watchScrollArea();
    fillSoon();
}

void LazyRowList::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    remeasure();
    fill();
}

void LazyRowList::moveEvent(QMoveEvent* event)
{
    QWidget::moveEvent(event);
    fillSoon();
}

bool LazyRowList::eventFilter(QObject* watched, QEvent* event)
{
    // The viewport's own pointer: its events still come while the scroll area is
    // being destroyed around it, when the area can no longer be asked for it.
    if (viewport_ && watched == viewport_ && event->type() == QEvent::Resize)
        fillSoon();
    // Shift+Tab from below the list comes to the last row made, which follows the
    // list in the tab order: it goes on to the last row, as it would in a list of
    // every row.
    if (event->type() == QEvent::FocusIn && !movingFocus_ && watched->parent() == this && watched != rowAt(count() - 1)
        && static_cast<QFocusEvent*>(event)->reason() == Qt::BacktabFocusReason && !made_.empty()) {
        QTimer::singleShot(0, this, [this] { moveFocusTo(count() - 1, false); });
    }
    return QWidget::eventFilter(watched, event);
}

void LazyRowList::paintEvent(QPaintEvent* event)
{
    if (count_ == 0)
        return;
    QPainter p(this);
    const int first = indexAt(event->rect().top());
    const int last = indexAt(event->rect().bottom());
    for (int i = first; i <= last; ++i) {
        // Something above the list moved it into the view without a scroll.
        if (!rowAt(i))
            fillSoon();
        if (i > 0)
            p.fillRect(QRect(divider_.indent, tops_[size_t(i)] - kDivider, width() - divider_.indent, kDivider),
                QColor::fromRgba(divider_.color));
    }
}

bool LazyRowList::focusNextPrevChild(bool next)
{
    for (const auto& [index, row] : made_) {
        QWidget* focused = QApplication::focusWidget();
        if (row != focused && !row->isAncestorOf(focused))
            continue;
        const int to = index + (next ? 1 : -1);
        if (to >= 0 && to < count()) {
            moveFocusTo(to, next);
            return true;
        }
        return leave(next);
    }
    return QWidget::focusNextPrevChild(next);
}

void LazyRowList::focusInEvent(QFocusEvent* event)
{
    QWidget::focusInEvent(event);
    if (count_ == 0)
        return;
    const bool back = event->reason() == Qt::BacktabFocusReason;
    moveFocusTo(back ? count() - 1 : 0, !back);
}

int LazyRowList::total() const
{
    return count_ == 0 || tops_.empty() ? 0 : tops_.back() - kDivider;
}

int LazyRowList::indexAt(int y) const
{
    const auto after = std::upper_bound(tops_.begin(), tops_.end(), y);
    return std::clamp(int(after - tops_.begin()) - 1, 0, std::max(0, count() - 1));
}

// The part of the list inside the scroll area's view, or all of it shown without one.
QRect LazyRowList::inView() const
{
    if (!isVisible())
        return {};
    if (area_)
        return QRect(mapFrom(area_->viewport(), QPoint(0, 0)), area_->viewport()->size()) & rect();
    return visibleRegion().boundingRect();
}

void LazyRowList::watchScrollArea()
{
    if (area_)
        return;
    for (QWidget* up = parentWidget(); up; up = up->parentWidget()) {
        if (auto* area = qobject_cast<QAbstractScrollArea*>(up)) {
            area_ = area;
            viewport_ = area->viewport();
            connect(area->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { fill(); });
            area->viewport()->installEventFilter(this);
            return;
        }
    }
}

void LazyRowList::fillSoon()
{
    if (!fillLater_->isActive())
        fillLater_->start();
}

// Makes the rows in (and, with `nearToo`, near) the view, at most half a view of rows
// per turn, and drops those far out of it; what is left is made in later turns. A row
// is a dozen styled widgets: the rows a jump brings into the view, made at once, held
// the window for several frames. The rows made may be taller or shorter than
// thought, which moves the others: a few rounds settle it.
void LazyRowList::fill(bool nearToo)
{
    if (filling_ || count_ == 0)
        return;
    filling_ = true;
    bool rest = false; // rows still to make, or far ones to drop
    int allowed = -1;
    for (int round = 0; round < 4; ++round) {
        const QRect view = inView();
        if (view.isEmpty())
            break;
        // Counted over the turn: a scroll, the list's own layout request and the
        // fill after them can come in one turn.
        if (allowed < 0)
            allowed = std::max(0, std::max(1, view.height() / (2 * std::max(1, estimate_ + kDivider))) - madeThisTurn_);
        const int near = view.height() / 2;
        const int keepFrom = indexAt(view.top() - 3 * near);
        const int keepTo = indexAt(view.bottom() + 3 * near);
        // Left to a later turn unless the rows kept pile up: rows revealed one after
        // the other with no turn between (a walk along the list) are dropped as they go.
        const bool dropNow = nearToo || made_.size() > size_t(keepTo - keepFrom + 1);
        for (auto it = made_.begin(); it != made_.end();) {
            QWidget* row = it->second;
            if ((it->first < keepFrom || it->first > keepTo) && !row->isAncestorOf(QApplication::focusWidget())
                && row != QApplication::focusWidget()) {
                if (!dropNow) {
                    rest = true;
                    ++it;
                    continue;
                }
                dropping(it->first, row);
                delete row;
                it = made_.erase(it);
            } else {
                ++it;
            }
        }
        // The rows in the view first, then those near it.
        const int first = indexAt(view.top());
        const int last = indexAt(view.bottom());
        const int nearFirst = indexAt(view.top() - near);
        const int nearLast = indexAt(view.bottom() + near);
        bool moved = false;
        const auto makeFrom = [&](int from, int to) {
            for (int i = from; i <= to; ++i) {
                if (rowAt(i))
                    continue;
                if (allowed == 0) {
                    rest = true;
                    return;
                }
                --allowed;
                if (madeThisTurn_++ == 0)
                    turnEnd_->start();
                moved = make(i) || moved;
            }
        };
        makeFrom(first, last);
        if (nearToo) {
            makeFrom(last + 1, nearLast);
            makeFrom(nearFirst, first - 1);
        } else {
            for (int i = nearFirst; i <= nearLast && !rest; ++i)
                rest = !rowAt(i);
        }
        placeAll();
        if (!moved)
            break;
    }
    filling_ = false;
    if (rest)
        fillSoon();
}

// Makes the row at `index`; true when it is not as high as the list took it.
bool LazyRowList::make(int index)
{
    QWidget* row = makeRow(index);
    made_[index] = row;
    row->installEventFilter(this);
    row->ensurePolished();
    const bool changed = measure(index, row);
    row->setGeometry(0, tops_[size_t(index)], width(), heights_[size_t(index)]);
    row->show();
    orderTabs();
    return changed;
}

bool LazyRowList::measure(int index, QWidget* row)
{
    const int height = rowHeight(row, width());
    const bool first = !anyMeasured_;
    anyMeasured_ = true;
    measured_[size_t(index)] = 1;
    if (first && typical(row) && height != estimate_) {
        // The first typical row made tells the height of those not made yet.
        estimate_ = height;
        for (size_t i = 0; i < heights_.size(); ++i) {
            if (!measured_[i])
                heights_[i] = estimate_;
        }
    }
    const bool changed = heights_[size_t(index)] != height;
    heights_[size_t(index)] = height;
    return changed;
}

void LazyRowList::remeasure()
{
    for (const auto& [index, row] : made_)
        measure(index, row);
    placeAll();
}

// Puts every made row at its place and tells the page when the list's height changed.
void LazyRowList::placeAll()
{
    const int before = tops_.empty() ? -1 : total();
    tops_.resize(size_t(count_) + 1);
    tops_[0] = 0;
    for (size_t i = 0; i < size_t(count_); ++i)
        tops_[i + 1] = tops_[i] + heights_[i] + kDivider;
    for (const auto& [index, row] : made_) {
        const QRect place(0, tops_[size_t(index)], width(), heights_[size_t(index)]);
        if (row->geometry() != place)
            row->setGeometry(place);
    }
    if (total() != before) {
        updateGeometry();
        update();
    }
}

// The rows made follow the list in the page's tab order, in their own order.
void LazyRowList::orderTabs()
{
    QWidget* previous = this;
    for (const auto& [index, row] : made_) {
        QWidget::setTabOrder(previous, row);
        previous = row;
    }
}

void LazyRowList::moveFocusTo(int index, bool next)
{
    movingFocus_ = true;
    if (QWidget* row = reveal(index))
        row->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    movingFocus_ = false;
}

// Passes the focus on to the page's widget before or after the list.
bool LazyRowList::leave(bool next)
{
    for (QWidget* w = next ? nextInFocusChain() : previousInFocusChain(); w && w != this;
         w = next ? w->nextInFocusChain() : w->previousInFocusChain()) {
        if (!isAncestorOf(w) && w->window() == window() && w->isVisible() && w->isEnabled()
            && (w->focusPolicy() & Qt::TabFocus)) {
            w->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            return true;
        }
    }
    return false;
}
