#pragma once

#include "models/ScheduleEvent.h"

#include <QDate>
#include <QString>
#include <QUrl>
#include <optional>

class AppLocalizations;

// The link that opens an event in an outside calendar's "new event" page, with its
// title, times, details and place filled in.
class CalendarTemplateLink {
public:
    // Two hours when the event has a start time and no end time.
    static constexpr int kDefaultLengthSeconds = 7200;

    static QUrl forEvent(const ScheduleEvent& event, const AppLocalizations& texts);
    static QUrl forEvent(const ScheduleEvent& event, const AppLocalizations& texts, const QUrl& templatePage);

    static QString title(const ScheduleEvent& event, const AppLocalizations& texts);
    // "20250307T180000/20250307T200000".
    static QString dates(const ScheduleEvent& event);
    static QString details(const ScheduleEvent& event, const AppLocalizations& texts);
    static QString location(const ScheduleEvent& event);

    // "20250307T183000" for 18:30, "20250307T000000" without a time. The time text is
    // read as hour and minute ("8:5" is 08:05, "18:30:00" is 18:30; a part that is not
    // a number counts 0), an hour past midnight running into the next day.
    static QString dateTimeText(const QDate& day, const std::optional<QString>& time);
};
