/*
 * Picks, orders and groups schedule events by calendar day for the calendar's views. The period
 * pickers filter on the date without its time and then sort stably, so events that compare equal
 * keep their order from the input list. DayIndex does the same work on positions instead of
 * events: order_ lists positions in events_, and starts_ cuts order_ into days. Its accessors
 * expect a day index below size().
 */
#include "logic/calendar/CalendarDays.h"

#include "core/Clock.h"

#include <algorithm>
#include <map>
#include <vector>

namespace {

QString startText(const ScheduleEvent& event)
{
    return event.startTime.value_or(QString());
}

bool startsBefore(const ScheduleEvent& a, const ScheduleEvent& b)
{
    // Compared as text, not as a time: "09:30" comes before "10:00" because both hours have two
    // digits. An absent start is the empty string and so sorts first.
    return startText(a) < startText(b);
}

} // namespace

QDate CalendarDays::today()
{
    return Clock::now().date();
}

bool CalendarDays::sameDay(const DateTime& a, const DateTime& b)
{
    return a.date() == b.date();
}

QString CalendarDays::cap(const QString& text)
{
    // The check below reads the first character, which an empty text does not have.
    if (text.isEmpty())
        return text;
    // A first character outside the basic plane takes two code units.
    const qsizetype first = text.at(0).isHighSurrogate() && text.size() > 1 ? 2 : 1;
    return text.left(first).toUpper() + text.mid(first);
}

QString CalendarDays::dayKey(const QDate& day)
{
    return QStringLiteral("%1-%2-%3")
        .arg(day.year())
        .arg(day.month(), 2, 10, QLatin1Char('0'))
        .arg(day.day(), 2, 10, QLatin1Char('0'));
}

bool CalendarDays::eventBefore(const ScheduleEvent& a, const ScheduleEvent& b)
{
    if (a.date != b.date)
        return a.date < b.date;
    return startsBefore(a, b);
}

QList<ScheduleEvent> CalendarDays::inEventOrder(QList<ScheduleEvent> events)
{
    std::stable_sort(events.begin(), events.end(), &CalendarDays::eventBefore);
    return events;
}

int CalendarDays::leadingBlankCells(int year, int month)
{
    // Qt counts Monday as 1 and Sunday as 7. March 2025 starts on a Saturday, 6, which leaves 5
    // blank cells.
    return QDate(year, month, 1).dayOfWeek() - 1;
}

int CalendarDays::daysInMonth(int year, int month)
{
    return QDate(year, month, 1).daysInMonth();
}

QDate CalendarDays::mondayOf(const QDate& day)
{
    // For Friday 7 March 2025 the weekday is 5, so the day moves by 1 - 5 = -4 to Monday 3 March.
    // A Monday moves by 0.
    return day.addDays(1 - day.dayOfWeek());
}

QList<ScheduleEvent> CalendarDays::ofMonth(const QList<ScheduleEvent>& events, int year, int month)
{
    QList<ScheduleEvent> picked;
    for (const ScheduleEvent& e : events) {
        if (e.date.year() == year && e.date.month() == month)
            picked.append(e);
    }
    return inEventOrder(picked);
}

QList<ScheduleEvent> CalendarDays::ofWeek(const QList<ScheduleEvent>& events, const QDate& anyDayOfWeek)
{
    const QDate monday = mondayOf(anyDayOfWeek);
    const QDate sunday = monday.addDays(6);
    QList<ScheduleEvent> picked;
    for (const ScheduleEvent& e : events) {
        // Both ends belong to the week, and the time of day is left out so that a Sunday evening
        // event is still inside.
        if (e.date.date() >= monday && e.date.date() <= sunday)
            picked.append(e);
    }
    return inEventOrder(picked);
}

QList<ScheduleEvent> CalendarDays::ofDay(const QList<ScheduleEvent>& events, const QDate& day)
{
    QList<ScheduleEvent> picked;
    for (const ScheduleEvent& e : events) {
        if (e.date.date() == day)
            picked.append(e);
    }
    // Full event order would compare the time stored in the date first; within one day only the
    // start text decides here.
    std::stable_sort(picked.begin(), picked.end(), startsBefore);
    return picked;
}

QList<ScheduleEvent> CalendarDays::upcoming(const QList<ScheduleEvent>& events, const QDate& today)
{
    QList<ScheduleEvent> picked;
    for (const ScheduleEvent& e : events) {
        if (e.date.date() >= today)
            picked.append(e);
    }
    return inEventOrder(picked);
}

bool CalendarDays::hasEventOn(const QList<ScheduleEvent>& events, const QDate& day)
{
    return std::any_of(events.begin(), events.end(), [&day](const ScheduleEvent& e) { return e.date.date() == day; });
}

QList<CalendarDays::DayGroup> CalendarDays::groupByDay(const QList<ScheduleEvent>& events)
{
    // The map sorts the days itself, so the events need not arrive ordered; within a day they keep
    // the order they came in.
    std::map<QDate, QList<ScheduleEvent>> byDay;
    for (const ScheduleEvent& e : events)
        byDay[e.date.date()].append(e);
    QList<DayGroup> groups;
    groups.reserve(qsizetype(byDay.size()));
    for (auto& [day, dayEvents] : byDay)
        groups.append(DayGroup { day, std::move(dayEvents) });
    return groups;
}

CalendarDays::DayIndex CalendarDays::DayIndex::upcoming(const QList<ScheduleEvent>& events, const QDate& today)
{
    DayIndex index;
    index.events_ = events;
    for (qsizetype i = 0; i < events.size(); ++i) {
        if (events[i].date.date() >= today)
            index.order_.append(i);
    }
    // Only positions are sorted; the events stay where they are, which keeps events_ shared with
    // the caller's list.
    std::stable_sort(index.order_.begin(), index.order_.end(),
        [&events](qsizetype a, qsizetype b) { return eventBefore(events[a], events[b]); });
    for (qsizetype i = 0; i < index.order_.size(); ++i) {
        // A day starts at the first position and wherever the date differs from the one before it.
        if (i == 0 || events[index.order_[i]].date.date() != events[index.order_[i - 1]].date.date())
            index.starts_.append(i);
    }
    // The closing entry lets eventCount subtract neighbours: days of 3 and 2 events give 0, 3, 5,
    // and the second day counts 5 - 3 = 2. An empty index gets no entry, so size() stays 0.
    if (!index.order_.isEmpty())
        index.starts_.append(index.order_.size());
    return index;
}

CalendarDays::DayIndex CalendarDays::DayIndex::of(const QList<DayGroup>& groups)
{
    DayIndex index;
    for (const DayGroup& group : groups) {
        // day() reads the first event of a day, so a day without events cannot be held.
        if (group.events.isEmpty())
            continue;
        index.starts_.append(index.events_.size());
        for (const ScheduleEvent& e : group.events) {
            index.order_.append(index.events_.size());
            index.events_.append(e);
        }
    }
    if (!index.starts_.isEmpty())
        index.starts_.append(index.events_.size());
    return index;
}

QDate CalendarDays::DayIndex::day(qsizetype i) const
{
    return events_.at(order_.at(starts_.at(i))).date.date();
}

CalendarDays::DayGroup CalendarDays::DayIndex::group(qsizetype i) const
{
    DayGroup group { day(i), {} };
    group.events.reserve(eventCount(i));
    for (qsizetype at = starts_.at(i); at < starts_.at(i + 1); ++at)
        group.events.append(events_.at(order_.at(at)));
    return group;
}

CalendarDays::DayIndex CalendarDays::DayIndex::eventByEvent() const
{
    DayIndex index = *this;
    index.starts_.clear();
    // Runs up to and including the event count to add the closing entry: three events give 0, 1,
    // 2, 3. With no events starts_ stays empty.
    for (qsizetype i = 0; i <= order_.size() && !order_.isEmpty(); ++i)
        index.starts_.append(i);
    return index;
}

qsizetype CalendarDays::DayIndex::batchEnd(qsizetype from, qsizetype days, qsizetype cards) const
{
    const qsizetype last = std::min(size(), from + days);
    qsizetype end = from;
    // The count is tested before a day is added, so the day that reaches the limit is still
    // included. With days of 4, 8 and 5 events, days = 3 and cards = 10, the count goes 4, 12 and
    // the batch ends at 2.
    for (qsizetype count = 0; end < last && (end == from || count < cards); ++end)
        count += eventCount(end);
    return end;
}
