/*
 * Builds the calendar's day, month and weekday texts. Each goes through format, which asks
 * DateSkeleton for the locale's pattern and falls back to a fixed numeric form.
 */
#include "logic/calendar/CalendarDateTexts.h"

#include "l10n/AppLocalizations.h"
#include "l10n/DateSkeleton.h"
#include "logic/calendar/CalendarDays.h"

QString CalendarDateTexts::format(const QDate& day, const char* skeleton, const AppLocalizations& texts)
{
    if (const auto text = DateSkeleton::format(day, texts.localeName(), skeleton))
        return *text;
    return day.toString(QStringLiteral("dd/MM/yyyy"));
}

// The index is added to a known Monday, so the date has the wanted weekday: 6 gives 7 January
// 2024, a Sunday. Indexes run from 0 to 6.
QString CalendarDateTexts::weekdayInitial(int index, const AppLocalizations& texts)
{
    // 1 January 2024 was a Monday.
    return format(QDate(2024, 1, 1 + index), "EEEEE", texts);
}

QString CalendarDateTexts::dayLabel(const QDate& day, const QDate& today, bool tomorrowForm, const AppLocalizations& texts)
{
    if (day == today)
        return texts.calTodayDate(format(day, "MMMMd", texts));
    if (tomorrowForm && day == today.addDays(1))
        return texts.calTomorrowDate(format(day, "MMMMd", texts));
    return CalendarDays::cap(format(day, "MMMMEEEEd", texts));
}

QString CalendarDateTexts::monthTitle(int year, int month, const AppLocalizations& texts)
{
    return CalendarDays::cap(format(QDate(year, month, 1), "yMMMM", texts));
}
