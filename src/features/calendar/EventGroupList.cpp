/*
 * Fills a scrolling column with day blocks in batches and takes old blocks out again in small
 * portions. setDays() stores the days, resets built_ and discards the old blocks; buildMore() adds
 * blocks from built_ on, and buildWhileInView() repeats that while no more than one view height is
 * left below. Scrolling, a changed scroll range and being shown each start that loop again. built_
 * is the index of the next day to build, so it goes back to 0 whenever days_ is replaced.
 */
#include "features/calendar/EventGroupList.h"

#include "features/calendar/CalendarLook.h"
#include "features/calendar/EventCard.h"

#include <QHBoxLayout>
#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

using namespace CalendarLook;

namespace {

const char* const kDiscarded = "calendarDiscarded";

} // namespace

EventGroupList::EventGroupList(CardFactory cards, QWidget* parent)
    : QScrollArea(parent)
    , cards_(std::move(cards))
{
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
    // Both signals are needed: the value changes as the user scrolls, the range when blocks join
    // the column or the view is resized.
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, &EventGroupList::buildWhileInView);
    connect(verticalScrollBar(), &QScrollBar::rangeChanged, this, &EventGroupList::buildWhileInView);
    content_ = new QWidget;
    content_->setObjectName(QStringLiteral("calendar-list-content"));
    auto* row = new QHBoxLayout(content_);
    row->setContentsMargins(0, 0, 0, 0);
    // Stretches of 1, 100 and 1 give the reading column nearly all the width until it reaches
    // kReadingWidth; the rest is then shared by both sides, which centres it.
    row->addStretch(1);
    auto* inner = new QWidget(content_);
    inner->setMaximumWidth(kReadingWidth);
    row->addWidget(inner, 100);
    row->addStretch(1);
    column_ = new QVBoxLayout(inner);
    column_->setContentsMargins(16, 12, 16, kListEndRoom);
    column_->setSpacing(0);
    // Holds a short list at the top. buildMore() relies on this stretch staying the last item.
    column_->addStretch(1);
    setWidget(content_);
}

QLabel* EventGroupList::dayPill(const QString& text, bool today, QWidget* parent)
{
    auto* pill = new QLabel(text, parent);
    pill->setObjectName(QStringLiteral("calendar-day-pill"));
    pill->setTextFormat(Qt::PlainText);
    // Half the height as radius at most: a larger one is not drawn at all.
    pill->setStyleSheet(QStringLiteral("background: %1; color: white; border-radius: 10px; padding: 0 12px;"
                                       " font-size: 12px; font-weight: bold;")
            .arg(QColor::fromRgba(today ? kPillToday : kPillDay).name()));
    // Half of 22 is 11, so the radius of 10 above still fits; lower the two together.
    pill->setFixedHeight(22);
    pill->setAlignment(Qt::AlignVCenter | Qt::AlignLeft);
    pill->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    return pill;
}

QWidget* EventGroupList::buildGroup(const CalendarDays::DayGroup& group, const QString& pillText, bool today,
    int spaceAbove, const CardFactory& cards, QWidget* parent)
{
    auto* block = new QWidget(parent);
    block->setObjectName(QStringLiteral("calendar-day-group"));
    auto* column = new QVBoxLayout(block);
    column->setContentsMargins(0, spaceAbove, 0, 0);
    column->setSpacing(0);
    if (!pillText.isEmpty()) {
        column->addWidget(dayPill(pillText, today, block), 0, Qt::AlignLeft);
        column->addSpacing(8);
    }
    // Each card, the last one too, is followed by its gap, so a block brings its own room before
    // the next one.
    for (const ScheduleEvent& event : group.events) {
        column->addWidget(cards(event, block));
        column->addSpacing(kCardGap);
    }
    return block;
}

void EventGroupList::seal(QWidget* block)
{
    // Polishing comes first: the size hint depends on the fonts and paddings the style sheet sets.
    block->ensurePolished();
    block->setFixedHeight(block->sizeHint().height());
}

void EventGroupList::setGroups(const QList<CalendarDays::DayGroup>& groups, PillText pillText, const QDate& today)
{
    setDays(CalendarDays::DayIndex::of(groups), std::move(pillText), today);
}

void EventGroupList::setDays(CalendarDays::DayIndex days, PillText pillText, const QDate& today)
{
    const int scrolled = verticalScrollBar()->value();
    // Set before days_, because the choice below and buildMore() both read the member: the
    // parameter has been moved from.
    pillText_ = std::move(pillText);
    today_ = today;
    // Without pills every card is an entry of its own.
    days_ = pillText_ ? std::move(days) : days.eventByEvent();
    built_ = 0;
    // The days shown so far go; the stretch under them stays last.
    discardInTurns(column_);
    // A list out of sight is built when it is shown: a turn that refreshes every view
    // builds the cards of the one in sight alone.
    if (isVisible()) {
        buildMore();
        buildWhileInView();
    }
    // The scroll bar clamps the old position to the range it has at this moment.
    verticalScrollBar()->setValue(scrolled);
}

void EventGroupList::discardInTurns(QBoxLayout* column)
{
    QList<QPointer<QWidget>> old;
    // Runs from the end because takeAt() shifts the items after the one it removes; prepending
    // puts the widgets back in top to bottom order.
    for (int i = column->count() - 1; i >= 0; --i) {
        if (QWidget* widget = column->itemAt(i)->widget()) {
            widget->hide();
            widget->setProperty(kDiscarded, true);
            // Frees the layout item alone. The widget stays a hidden child of its parent until its
            // turn comes.
            delete column->takeAt(i);
            old.prepend(widget);
        }
    }
    deleteInTurns(std::move(old));
}

bool EventGroupList::discarded(const QWidget* widget, const QWidget* root)
{
    for (; widget && widget != root; widget = widget->parentWidget()) {
        if (widget->property(kDiscarded).toBool())
            return true;
    }
    return false;
}

void EventGroupList::deleteInTurns(QList<QPointer<QWidget>> widgets)
{
    if (widgets.isEmpty())
        return;
    // Bound to the application and not to a list, so the turns go on after the list is gone. A
    // widget its parent has deleted meanwhile is a null QPointer and is passed over.
    QTimer::singleShot(0, qApp, [widgets = std::move(widgets)] {
        // A turn's worth of cards: a month's block may hold a few days of them.
        QList<QPointer<QWidget>> rest;
        qsizetype cards = 0;
        for (qsizetype i = 0; i < widgets.size(); ++i) {
            // The first block goes whatever its size, or one fuller than the limit would stay for
            // ever. The count is checked before each block: with four blocks of 5 cards it stands
            // at 0, 5 and 10, so three go now and the fourth waits.
            if (i == 0 || (i < kBatch && cards < kCardsDeletedPerTurn)) {
                if (QWidget* widget = widgets[i].data()) {
                    cards += widget->findChildren<EventCard*>().size();
                    delete widget;
                }
            } else {
                rest.append(widgets[i]);
            }
        }
        deleteInTurns(std::move(rest));
    });
}

CalendarDays::DayIndex EventGroupList::takeDays()
{
    // Reset together with days_, so nothing indexes the emptied list.
    built_ = 0;
    return std::exchange(days_, {});
}

qsizetype EventGroupList::batchEnd(const CalendarDays::DayIndex& days, qsizetype from)
{
    return days.batchEnd(from, kBatch, kCardsPerTurn);
}

void EventGroupList::buildMore()
{
    const int end = int(batchEnd(days_, built_));
    for (; built_ < end; ++built_) {
        const CalendarDays::DayGroup group = days_.group(built_);
        const QString pill = pillText_ ? pillText_(group.day) : QString();
        QWidget* block = buildGroup(group, pill, group.day == today_, pillText_ && built_ > 0 ? 16 : 0, cards_, content_);
        // Before the closing stretch, which keeps the blocks in day order.
        column_->insertWidget(column_->count() - 1, block);
        block->show();
    }
}

void EventGroupList::buildWhileInView()
{
    // Queued: the new blocks are laid out before the view is measured again.
    if (built_ >= days_.size() || !isVisible())
        return;
    const QScrollBar* bar = verticalScrollBar();
    // With a view 600 high and a range of 1000, position 300 leaves 700 below and builds nothing,
    // while 500 leaves 500 and builds. A list too short to scroll has 0 left and goes on building.
    if (bar->maximum() - bar->value() > viewport()->height())
        return;
    buildMore();
    QTimer::singleShot(0, this, &EventGroupList::buildWhileInView);
}

void EventGroupList::showEvent(QShowEvent* event)
{
    QScrollArea::showEvent(event);
    // Queued so that the view has its size before it is measured; this is where days set while the
    // list was hidden get built.
    QTimer::singleShot(0, this, &EventGroupList::buildWhileInView);
}

void EventGroupList::buildAll()
{
    while (built_ < days_.size())
        buildMore();
}
