#pragma once

#include <QUrl>

// Where an event is handed to an outside calendar: the event-template page of the
// calendar service. A build setting, with the service's address taken from
// VK_CALENDAR_SITE_URL when that is set.
struct CalendarLinkSettings {
    QUrl templatePage;

    static const CalendarLinkSettings& current();
    static void setCurrent(const CalendarLinkSettings& settings); // tests and build settings
    static CalendarLinkSettings standard();
};
