/*
 * Draws a vertical stack of sections in a scroll area and turns mouse input into scrolling, cell
 * taps and name double-clicks. updateScrollRanges() turns the section sizes into the integer
 * offsets in tops_; painting, hit testing and point mapping read those offsets, so it has to run
 * after anything that changes the sections or their layout. Viewport and content coordinates
 * differ by the scroll bar values and, sideways, by centringOffset(). A press stores its position
 * and the scroll values, and the moves and the release then decide between a drag and a tap.
 */
#include "features/stats/StatsTableView.h"

#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <algorithm>
#include <cmath>

StatsTableView::StatsTableView(QWidget* parent)
    : QAbstractScrollArea(parent)
{
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    viewport()->setAutoFillBackground(true);
    QPalette palette = viewport()->palette();
    palette.setColor(QPalette::Base, Qt::white);
    palette.setColor(QPalette::Window, Qt::white);
    viewport()->setPalette(palette);
    viewport()->setMouseTracking(true);
    verticalScrollBar()->setSingleStep(StatsSectionRenderer::kRowHeight);
    horizontalScrollBar()->setSingleStep(35);
}

void StatsTableView::setSections(std::vector<std::unique_ptr<StatsSectionRenderer>> sections)
{
    // Takes ownership of the renderers and destroys the previous ones. The new ones are not laid
    // out here, so their sizes must already be right or relayout() has to follow.
    sections_ = std::move(sections);
    updateScrollRanges();
    viewport()->update();
}

void StatsTableView::relayout(qreal width)
{
    for (auto& section : sections_)
        section->layout(width);
    updateScrollRanges();
    viewport()->update();
}

void StatsTableView::setEditableSections(std::function<bool(const StatsSectionFigures&)> editable)
{
    editable_ = std::move(editable);
}

void StatsTableView::setCentred(bool centred)
{
    centred_ = centred;
    viewport()->update();
}

int StatsTableView::contentWidth() const
{
    qreal width = 0;
    for (const auto& section : sections_)
        width = std::max(width, section->size().width());
    return int(std::ceil(width));
}

int StatsTableView::contentHeight() const
{
    // tops_ is empty until updateScrollRanges() first runs; after that its last entry is the end
    // of the stack, even with no sections.
    return (tops_.empty() ? 0 : tops_.back()) + kTrailingSpace;
}

int StatsTableView::sectionTop(int index) const
{
    return tops_[size_t(index)];
}

int StatsTableView::centringOffset() const
{
    if (!centred_)
        return 0;
    // Content 600 wide in a viewport of 1000 starts at 200. Content wider than the viewport starts
    // at 0 and is left to the scroll bar.
    return std::max(0, (viewport()->width() - contentWidth()) / 2);
}

QPoint StatsTableView::viewportPointOf(int sectionIndex, const QPointF& inSection) const
{
    return QPoint(int(inSection.x()) + centringOffset() - horizontalScrollBar()->value(),
        int(inSection.y()) + sectionTop(sectionIndex) - verticalScrollBar()->value());
}

void StatsTableView::updateScrollRanges()
{
    // tops_ holds each section's top and, last, the end of the last section.
    tops_.clear();
    int y = 0;
    for (const auto& section : sections_) {
        tops_.push_back(y);
        // Rounded up so that the next section cannot start inside this one: heights of 100.2 and
        // 50 give the tops 0, 101 and 151.
        y += int(std::ceil(section->size().height()));
    }
    tops_.push_back(y);
    const QSize view = viewport()->size();
    verticalScrollBar()->setPageStep(view.height());
    // The range ends where the last page begins: content of 1000 in a view of 300 scrolls to 700.
    // setRange() also pulls the current value back when the content has shrunk.
    verticalScrollBar()->setRange(0, std::max(0, contentHeight() - view.height()));
    horizontalScrollBar()->setPageStep(view.width());
    horizontalScrollBar()->setRange(0, std::max(0, contentWidth() - view.width()));
}

void StatsTableView::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    updateScrollRanges();
}

void StatsTableView::paintEvent(QPaintEvent*)
{
    QPainter painter(viewport());
    painter.fillRect(viewport()->rect(), Qt::white);
    const int dx = centringOffset() - horizontalScrollBar()->value();
    const int scroll = verticalScrollBar()->value();
    const int viewHeight = viewport()->height();
    // Headers are collected here and painted after the visible bodies, so that no row can cover
    // them.
    std::vector<std::pair<int, qreal>> headers; // section, header top in viewport
    for (size_t i = 0; i < sections_.size(); ++i) {
        const int top = tops_[i] - scroll;
        const int bottom = tops_[i + 1] - scroll;
        if (bottom <= 0 || top >= viewHeight)
            continue;
        painter.save();
        painter.translate(dx, top);
        sections_[i]->paintBody(painter);
        painter.restore();
        // Keeps the header at the viewport's top edge while the section crosses it, until the
        // section's end pushes it out. For a header 30 high with top -200 and bottom 20, max gives
        // 0 and min gives -10.
        const qreal headerTop = std::min<qreal>(std::max(top, 0), bottom - StatsSectionRenderer::kHeaderHeight);
        headers.emplace_back(int(i), headerTop);
    }
    for (const auto& [index, headerTop] : headers) {
        painter.save();
        painter.translate(dx, headerTop);
        sections_[size_t(index)]->paintHeader(painter);
        painter.restore();
    }
}

std::optional<StatsTableView::Hit> StatsTableView::hitAt(const QPoint& viewportPoint) const
{
    const int x = viewportPoint.x() - centringOffset() + horizontalScrollBar()->value();
    const int y = viewportPoint.y() + verticalScrollBar()->value();
    for (size_t i = 0; i < sections_.size(); ++i) {
        // The ranges are half open: a point on a boundary belongs to the lower section, and an
        // empty section is never hit.
        if (y < tops_[i] || y >= tops_[i + 1])
            continue;
        const QPointF inSection(x, y - tops_[i]);
        // The pinned header covers the rows scrolled beneath it.
        const int headerTop = std::min(
            std::max(tops_[i], verticalScrollBar()->value()), tops_[i + 1] - int(StatsSectionRenderer::kHeaderHeight));
        if (y < headerTop + StatsSectionRenderer::kHeaderHeight)
            return std::nullopt;
        return Hit { int(i), inSection };
    }
    return std::nullopt;
}

void StatsTableView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QAbstractScrollArea::mousePressEvent(event);
        return;
    }
    // A set pressAt_ means that a left press is in progress; mouseMoveEvent() uses it to choose
    // between hovering and dragging.
    pressAt_ = event->position().toPoint();
    pressScroll_ = QPoint(horizontalScrollBar()->value(), verticalScrollBar()->value());
    dragging_ = false;
}

void StatsTableView::mouseMoveEvent(QMouseEvent* event)
{
    if (!pressAt_) {
        bool overEditable = false;
        if (editable_) {
            if (const auto hit = hitAt(event->position().toPoint())) {
                const StatsSectionRenderer& section = *sections_[size_t(hit->section)];
                overEditable = section.countCellAt(hit->inSection) && editable_(section.figures());
            }
        }
        if (overEditable)
            viewport()->setCursor(Qt::PointingHandCursor);
        else
            viewport()->unsetCursor();
        return;
    }
    const QPoint delta = event->position().toPoint() - *pressAt_;
    // manhattanLength() adds both axes: 3 across and 2 down is 5 and still a tap, 3 and 3 starts a
    // drag. Once started, a drag stays one even if the pointer returns to where it began.
    if (!dragging_ && delta.manhattanLength() < kDragThreshold)
        return;
    dragging_ = true;
    viewport()->setCursor(Qt::ClosedHandCursor);
    // Counted from the scroll values at the press, not from the last move, so the content follows
    // the pointer: pressed at scroll 200 and moved 50 down gives 150.
    horizontalScrollBar()->setValue(pressScroll_.x() - delta.x());
    verticalScrollBar()->setValue(pressScroll_.y() - delta.y());
}

void StatsTableView::mouseReleaseEvent(QMouseEvent* event)
{
    // Has to be worked out before the state below is cleared. The release of another button also
    // ends the press, but is no tap.
    const bool wasTap = pressAt_ && !dragging_ && event->button() == Qt::LeftButton;
    pressAt_.reset();
    dragging_ = false;
    viewport()->unsetCursor();
    if (!wasTap)
        return;
    if (const auto hit = hitAt(event->position().toPoint())) {
        if (const auto cell = sections_[size_t(hit->section)]->countCellAt(hit->inSection))
            Q_EMIT countCellTapped(hit->section, *cell);
    }
}

// Qt sends the second press of a double-click here and not to mousePressEvent(), so pressAt_ stays
// empty and the release that follows is not a second tap.
void StatsTableView::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    if (const auto hit = hitAt(event->position().toPoint())) {
        if (const auto player = sections_[size_t(hit->section)]->nameCellAt(hit->inSection))
            Q_EMIT nameCellDoubleClicked(hit->section, *player);
    }
}
