#pragma once

#include <QDate>
#include <QString>

class AppLocalizations;

// How the calendar writes days, in the language of the given catalog, each through
// the language's own pattern for a date skeleton.
class CalendarDateTexts {
public:
    // The narrow weekday name, 0 = Monday ... 6 = Sunday.
    static QString weekdayInitial(int index, const AppLocalizations& texts);
    // "Today · March 7", with `tomorrowForm` also "Tomorrow · March 8", otherwise
    // "Friday, March 7" (first letter upper-cased).
    static QString dayLabel(const QDate& day, const QDate& today, bool tomorrowForm, const AppLocalizations& texts);
    // "March 2025" (first letter upper-cased).
    static QString monthTitle(int year, int month, const AppLocalizations& texts);
    // The day in one skeleton of the language, or dd/MM/yyyy when the locale data
    // cannot format it.
    static QString format(const QDate& day, const char* skeleton, const AppLocalizations& texts);
};
