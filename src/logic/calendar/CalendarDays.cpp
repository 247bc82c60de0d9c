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
    return QDate(year, month, 1).dayOfWeek() - 1;
}

int CalendarDays::daysInMonth(int year, int month)
{
    return QDate(year, month, 1).daysInMonth();
}

QDate CalendarDays::mondayOf(const QDate& day)
{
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

QList<CalendarDays::DayGroup> CalendarDays::upcomingByDay(const QList<ScheduleEvent>& events, const QDate& today)
{
    std::vector<const ScheduleEvent*> picked;
    for (const ScheduleEvent& e : events) {
        if (e.date.date() >= today)
            picked.push_back(&e);
    }
    std::stable_sort(picked.begin(), picked.end(),
        [](const ScheduleEvent* a, const ScheduleEvent* b) { return eventBefore(*a, *b); });
    // Each day's list is made at its size: grown an event at a time, a day's lists
    // would hold up to twice the room their events take.
    QList<DayGroup> groups;
    for (size_t from = 0; from < picked.size();) {
        const QDate day = picked[from]->date.date();
        size_t to = from + 1;
        while (to < picked.size() && picked[to]->date.date() == day)
            ++to;
        DayGroup group { day, {} };
        group.events.reserve(qsizetype(to - from));
        for (; from < to; ++from)
            group.events.append(*picked[from]);
        groups.append(std::move(group));
    }
    return groups;
}

bool CalendarDays::hasEventOn(const QList<ScheduleEvent>& events, const QDate& day)
{
    return std::any_of(events.begin(), events.end(), [&day](const ScheduleEvent& e) { return e.date.date() == day; });
}

QList<CalendarDays::DayGroup> CalendarDays::groupByDay(const QList<ScheduleEvent>& events)
{
    std::map<QDate, QList<ScheduleEvent>> byDay;
    for (const ScheduleEvent& e : events)
        byDay[e.date.date()].append(e);
    QList<DayGroup> groups;
    groups.reserve(qsizetype(byDay.size()));
    for (auto& [day, dayEvents] : byDay)
        groups.append(DayGroup { day, std::move(dayEvents) });
    return groups;
}
