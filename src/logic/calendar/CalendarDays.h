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

    // Events by day, in event order, over a list that stays whole: the index shares
    // that list and holds only where each event lies in it, so a club's tens of
    // thousands of upcoming events are not copied to be shown a few days at a time.
    class DayIndex {
    public:
        DayIndex() = default;
        // Every event from the start of `today` on (as upcoming()), by day.
        static DayIndex upcoming(const QList<ScheduleEvent>& events, const QDate& today);
        // The days as given, in their order.
        static DayIndex of(const QList<DayGroup>& groups);

        qsizetype size() const { return starts_.isEmpty() ? 0 : starts_.size() - 1; }
        bool isEmpty() const { return size() == 0; }
        QDate day(qsizetype i) const;
        qsizetype eventCount(qsizetype i) const { return starts_.at(i + 1) - starts_.at(i); }
        // The day's events, copied out of the list.
        DayGroup group(qsizetype i) const;
        // Whether the index reads the events of `events` itself, not a copy of them.
        bool sharesEventsWith(const QList<ScheduleEvent>& events) const { return events_.isSharedWith(events); }
        // Every event as a day of its own, in the same order.
        DayIndex eventByEvent() const;
        // Where the batch of days from `from` on ends: at most `days` days, and no more
        // days once `cards` events are reached (at least one day).
        qsizetype batchEnd(qsizetype from, qsizetype days, qsizetype cards) const;

    private:
        QList<ScheduleEvent> events_; // shared with the list the index was made from
        QList<qsizetype> order_;      // positions in events_, in event order
        QList<qsizetype> starts_;     // where each day begins in order_, then its end
    };
};
