#pragma once

#include "models/ScheduleEvent.h"

#include <QDate>
#include <QList>
#include <QString>

// The calendar's day arithmetic and the ways it picks, orders and groups a team's
// events for its views. Days are calendar days: a stored date with a time of day
// still belongs to its day, and moving by days never shifts a wall-clock time.
class CalendarDays {
public:
    struct DayGroup {
        QDate day;
        QList<ScheduleEvent> events;
        bool operator==(const DayGroup&) const = default;
    };

    static QDate today();
    static bool sameDay(const DateTime& a, const DateTime& b);
    // The text with its first character upper-cased (month names are lower case in
    // several languages).
    static QString cap(const QString& text);
    // "2025-03-07": the year as plain decimal, month and day of two digits.
    static QString dayKey(const QDate& day);

    // By date (as instants), then by start time text, a missing one first.
    static bool eventBefore(const ScheduleEvent& a, const ScheduleEvent& b);
    static QList<ScheduleEvent> inEventOrder(QList<ScheduleEvent> events);

    // The empty cells before the 1st in a grid whose weeks start on Monday: none for
    // a month that starts on a Monday, six for one that starts on a Sunday.
    static int leadingBlankCells(int year, int month);
    static int daysInMonth(int year, int month);
    static QDate mondayOf(const QDate& day);

    // The events of a period, in event order.
    static QList<ScheduleEvent> ofMonth(const QList<ScheduleEvent>& events, int year, int month);
    static QList<ScheduleEvent> ofWeek(const QList<ScheduleEvent>& events, const QDate& anyDayOfWeek);
    // The day's events by start time alone, a missing one first.
    static QList<ScheduleEvent> ofDay(const QList<ScheduleEvent>& events, const QDate& day);
    // Every event from the start of `today` on: today's stay all day, whatever their time.
    static QList<ScheduleEvent> upcoming(const QList<ScheduleEvent>& events, const QDate& today);
    // Whether any event falls on the day.
    static bool hasEventOn(const QList<ScheduleEvent>& events, const QDate& day);

    // Consecutive runs of ordered events by day, days ascending.
    static QList<DayGroup> groupByDay(const QList<ScheduleEvent>& events);
    // groupByDay(upcoming(events, today)), with each event copied once: a club's tens
    // of thousands of events are not held ordered and grouped at the same time.
    static QList<DayGroup> upcomingByDay(const QList<ScheduleEvent>& events, const QDate& today);
};
