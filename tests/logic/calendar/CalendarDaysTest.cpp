/*
 * Checks the date arithmetic behind the calendar views: month grids, picking events by period, the
 * agenda's day index and the texts for days. Event lists go in unsorted and come out ordered by
 * day and then by start time. The agenda is built twice, as copied day groups and as an index into
 * the original list, and both must agree. The index is also asked where a batch of days should
 * stop, so that long agendas can be built in parts.
 */
#include "logic/calendar/CalendarDays.h"

#include "l10n/AppLocalizations.h"
#include "logic/calendar/CalendarDateTexts.h"
#include "support/TestEnvironment.h"

namespace {

class CalendarDaysTest : public VkTest { };

// The date and the start time are separate values: a date may carry its own time of day while the
// start time stays unset.
ScheduleEvent event(const QString& id, const DateTime& date, std::optional<QString> start = std::nullopt)
{
    ScheduleEvent e;
    e.id = id;
    e.date = date;
    e.startTime = std::move(start);
    return e;
}

QStringList idsOf(const QList<ScheduleEvent>& events)
{
    QStringList ids;
    for (const ScheduleEvent& e : events)
        ids << e.id;
    return ids;
}

TEST_F(CalendarDaysTest, MonthGridLeadingCellsAndDays)
{
    // The blanks are the weekday of the first, counted from Monday as 0. 1 June 2025 is a Sunday
    // and needs six, 1 February 2024 is a Thursday and needs three. 2100 divides by 100 but not by
    // 400, so its February has 28 days, while 2000 divides by 400 and has 29.
    struct Case {
        int year, month, blanks, days;
    } const cases[] = {
        { 2025, 9, 0, 30 },  // starts on a Monday
        { 2025, 6, 6, 30 },  // starts on a Sunday
        { 2024, 2, 3, 29 },  // leap year, Thursday
        { 2025, 2, 5, 28 },
        { 2100, 2, 0, 28 },  // not a leap year by the Gregorian rule
        { 2000, 2, 1, 29 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1-%2").arg(c.year).arg(c.month).toStdString());
        EXPECT_EQ(CalendarDays::leadingBlankCells(c.year, c.month), c.blanks);
        EXPECT_EQ(CalendarDays::daysInMonth(c.year, c.month), c.days);
    }
}

TEST_F(CalendarDaysTest, PeriodsPickCalendarDaysAndKeepEventOrder)
{
    // "late" stands before "early" although both are on the 12th, so the expected order can come
    // only from sorting. "last-year" shares the month number and must drop out by its year.
    const QList<ScheduleEvent> events {
        event("late", DateTime::fromParts(2025, 3, 12), QStringLiteral("18:00")),
        event("early", DateTime::fromParts(2025, 3, 12)),
        event("sunday-evening", DateTime::fromParts(2025, 3, 16, 18, 0)), // a file may carry a time of day
        event("monday-before", DateTime::fromParts(2025, 3, 9, 23, 59)),
        event("next-monday", DateTime::fromParts(2025, 3, 17)),
        event("april", DateTime::fromParts(2025, 4, 1)),
        event("last-year", DateTime::fromParts(2024, 3, 12)),
    };
    EXPECT_EQ(idsOf(CalendarDays::ofMonth(events, 2025, 3)),
        (QStringList { "monday-before", "early", "late", "sunday-evening", "next-monday" }));
    // The week of Wednesday 12 March 2025 is Monday 10 to Sunday 16, Sunday's evening included.
    EXPECT_EQ(CalendarDays::mondayOf(QDate(2025, 3, 12)), QDate(2025, 3, 10));
    // A Sunday closes its week, so its Monday lies six days back and not one day ahead.
    EXPECT_EQ(CalendarDays::mondayOf(QDate(2025, 3, 16)), QDate(2025, 3, 10));
    // The borders are tight: the 9th at 23:59 is one minute too early, and the 17th at midnight is
    // the first moment past the week.
    EXPECT_EQ(idsOf(CalendarDays::ofWeek(events, QDate(2025, 3, 12))),
        (QStringList { "early", "late", "sunday-evening" }));
    // A day by start time alone, the one without a start time first.
    EXPECT_EQ(idsOf(CalendarDays::ofDay(events, QDate(2025, 3, 12))), (QStringList { "early", "late" }));
    // The event on the 16th carries 18:00 in its date, so the comparison must go by calendar day
    // and not by the exact moment.
    EXPECT_TRUE(CalendarDays::hasEventOn(events, QDate(2025, 3, 16)));
    EXPECT_FALSE(CalendarDays::hasEventOn(events, QDate(2025, 3, 15)));
}

TEST_F(CalendarDaysTest, TheAgendaKeepsAllOfTodayAndGroupsByDay)
{
    const QDate today(2025, 3, 12);
    const QList<ScheduleEvent> events {
        event("today-morning", DateTime::fromParts(2025, 3, 12), QStringLiteral("08:00")),
        event("yesterday-late", DateTime::fromParts(2025, 3, 11, 23, 30), QStringLiteral("23:30")),
        event("next-year", DateTime::fromParts(2026, 1, 5)),
        event("today-undated", DateTime::fromParts(2025, 3, 12)),
        event("tomorrow", DateTime::fromParts(2025, 3, 13), QStringLiteral("18:00")),
    };
    // The cut-off is a day, not a moment, so this morning's 08:00 event stays however late it is,
    // while yesterday's 23:30 event goes. Within a day the event without a start time comes first.
    const QList<ScheduleEvent> upcoming = CalendarDays::upcoming(events, today);
    EXPECT_EQ(idsOf(upcoming), (QStringList { "today-undated", "today-morning", "tomorrow", "next-year" }));
    // Grouping takes the list sorted above: the four events give three days, today holding two of
    // them.
    const QList<CalendarDays::DayGroup> groups = CalendarDays::groupByDay(upcoming);
    ASSERT_EQ(groups.size(), 3);
    EXPECT_EQ(groups[0].day, today);
    EXPECT_EQ(idsOf(groups[0].events), (QStringList { "today-undated", "today-morning" }));
    EXPECT_EQ(groups[2].day, QDate(2026, 1, 5));

    // The agenda's index gives the same days, pointing into the list it was made from.
    const CalendarDays::DayIndex index = CalendarDays::DayIndex::upcoming(events, today);
    // QList shares its data between copies, so the index can keep the list without duplicating
    // events. Its groups must still equal the copied ones compared below.
    EXPECT_TRUE(index.sharesEventsWith(events));
    ASSERT_EQ(index.size(), groups.size());
    for (qsizetype i = 0; i < groups.size(); ++i) {
        EXPECT_EQ(index.day(i), groups[i].day);
        EXPECT_EQ(index.eventCount(i), groups[i].events.size());
        EXPECT_EQ(index.group(i), groups[i]);
    }
    // Without pills every event is an entry of its own, in the same order.
    const CalendarDays::DayIndex single = index.eventByEvent();
    QStringList ids;
    for (qsizetype i = 0; i < single.size(); ++i)
        ids << idsOf(single.group(i).events);
    EXPECT_EQ(ids, idsOf(upcoming));
    // An agenda with nothing left to show and an index that was never filled must both act as
    // empty lists.
    EXPECT_TRUE(CalendarDays::DayIndex::upcoming(events, QDate(2027, 1, 1)).isEmpty());
    EXPECT_TRUE(CalendarDays::DayIndex().eventByEvent().isEmpty());
}

TEST_F(CalendarDaysTest, DaysAreBuiltInBatchesThatStopAtAFullTurn)
{
    // Days of 1, 5, 9, 1, 1 and 2 events.
    QList<CalendarDays::DayGroup> groups;
    const int sizes[] = { 1, 5, 9, 1, 1, 2 };
    for (int d = 0; d < 6; ++d) {
        CalendarDays::DayGroup group { QDate(2025, 3, 1 + d), {} };
        for (int i = 0; i < sizes[d]; ++i)
            group.events << event(QStringLiteral("d%1-%2").arg(d).arg(i), DateTime::fromParts(2025, 3, 1 + d));
        groups << group;
    }
    // Put between the second and third day, where it would shift the later positions if it were
    // kept. The size of six and the ends expected below hold only because it is dropped.
    groups.insert(2, CalendarDays::DayGroup { QDate(2025, 3, 2), {} }); // an empty day is no day
    const CalendarDays::DayIndex index = CalendarDays::DayIndex::of(groups);
    ASSERT_EQ(index.size(), 6);
    // The end is exclusive and can serve as the next start. From 0 the sums run 1, 6, 15, and 15
    // is the first to reach twelve, so the batch ends at 3. From 2 a limit of four cards still
    // takes the day of nine, because a batch that took nothing would never get past it. From 3 the
    // days add up to four cards, so the list runs out first.
    struct Case {
        qsizetype from, days, cards, end;
    } const cases[] = {
        { 0, 8, 12, 3 },  // 1 + 5 + 9: the day that reaches twelve cards is the last
        { 0, 2, 12, 2 },  // no more than two days
        { 2, 8, 4, 3 },   // a day fuller than a turn is built whole
        { 3, 8, 12, 6 },  // to the end
        { 6, 8, 12, 6 },  // nothing left
    };
    for (const Case& c : cases)
        EXPECT_EQ(index.batchEnd(c.from, c.days, c.cards), c.end) << c.from << " " << c.days << " " << c.cards;
}

TEST_F(CalendarDaysTest, TextsOfDaysInTheirLanguage)
{
    EXPECT_EQ(CalendarDays::cap(QStringLiteral("marzo 2025")), QStringLiteral("Marzo 2025"));
    // An empty text has no first letter to raise and must come back empty.
    EXPECT_EQ(CalendarDays::cap(QString()), QString());
    EXPECT_EQ(CalendarDays::dayKey(QDate(2025, 3, 7)), QStringLiteral("2025-03-07"));

    const QDate today(2025, 3, 7);
    const AppLocalizations& en = lookupAppLocalizations(QStringLiteral("en"));
    const AppLocalizations& it = lookupAppLocalizations(QStringLiteral("it"));
    const AppLocalizations& de = lookupAppLocalizations(QStringLiteral("de"));
    const AppLocalizations& ja = lookupAppLocalizations(QStringLiteral("ja"));
    EXPECT_EQ(CalendarDateTexts::dayLabel(today, today, false, en), QStringLiteral("Today · March 7"));
    // The third argument decides whether the next day is called "Tomorrow" or named by its
    // weekday. Today is called "Today" even when it is false.
    EXPECT_EQ(CalendarDateTexts::dayLabel(today.addDays(1), today, true, en), QStringLiteral("Tomorrow · March 8"));
    EXPECT_EQ(CalendarDateTexts::dayLabel(today.addDays(1), today, false, en), QStringLiteral("Saturday, March 8"));
    // Italian month and weekday names are written in lower case, so just the first letter of the
    // whole label is raised and "marzo" stays as it is. The month title further down starts with
    // the month and therefore reads "Marzo 2025".
    EXPECT_EQ(CalendarDateTexts::dayLabel(today.addDays(1), today, false, it), QStringLiteral("Sabato 8 marzo"));
    EXPECT_EQ(CalendarDateTexts::monthTitle(2025, 3, it), QStringLiteral("Marzo 2025"));
    EXPECT_EQ(CalendarDateTexts::monthTitle(2025, 3, de), QStringLiteral("März 2025"));
    EXPECT_EQ(CalendarDateTexts::monthTitle(2025, 3, ja), QStringLiteral("2025年3月"));
    QStringList initials;
    for (int i = 0; i < 7; ++i)
        initials << CalendarDateTexts::weekdayInitial(i, en);
    // Index 0 is Monday, matching the blank cells of the month grid.
    EXPECT_EQ(initials, (QStringList { "M", "T", "W", "T", "F", "S", "S" }));
    EXPECT_EQ(CalendarDateTexts::weekdayInitial(0, ja), QStringLiteral("月"));
}

} // namespace
