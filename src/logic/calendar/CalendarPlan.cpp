/*
 * Collects what a plan picture needs for one period: the events through CalendarDays, the title
 * through CalendarDateTexts and the label from the catalog. The month view follows the shown year
 * and month, while week and day follow the selected date.
 */
#include "logic/calendar/CalendarPlan.h"

#include "l10n/AppLocalizations.h"
#include "logic/calendar/CalendarDateTexts.h"
#include "logic/calendar/CalendarDays.h"

#include <algorithm>

CalendarPlan CalendarPlan::of(Period period, const QList<ScheduleEvent>& events, const QDate& selected, int shownYear,
    int shownMonth, const AppLocalizations& t)
{
    CalendarPlan plan;
    plan.period = period;
    switch (period) {
    case Period::month:
        plan.events = CalendarDays::ofMonth(events, shownYear, shownMonth);
        plan.title = CalendarDateTexts::monthTitle(shownYear, shownMonth, t);
        plan.label = t.calPlanMonthly();
        break;
    case Period::week: {
        const QDate monday = CalendarDays::mondayOf(selected);
        plan.events = CalendarDays::ofWeek(events, selected);
        // Only the closing day carries the year. For 7 March 2025 the range runs from 3 to 9
        // March.
        plan.title = CalendarDateTexts::format(monday, "MMMd", t) + QStringLiteral(" \u2013 ")
            + CalendarDateTexts::format(monday.addDays(6), "yMMMd", t);
        plan.label = t.calPlanWeekly();
        break;
    }
    case Period::day:
        plan.events = CalendarDays::ofDay(events, selected);
        plan.title = CalendarDays::cap(CalendarDateTexts::format(selected, "yMMMMEEEEd", t));
        plan.label = t.calPlanDaily();
        break;
    }
    return plan;
}

int CalendarPlan::widthFor(Period period, int screenWidth)
{
    if (period == Period::month)
        return std::clamp(screenWidth, kMonthMinWidth, kMonthMaxWidth);
    // A screen 360 wide keeps 360 for a list but gets 480 for a month, whose seven columns need
    // more room.
    return std::clamp(screenWidth, kListMinWidth, kListMaxWidth);
}
