/*
 * Keeps the one process-wide link setting, built on first use from the environment variable or,
 * when that is unset, the address compiled in; setCurrent replaces it for later readers.
 */
#include "logic/calendar/CalendarLinkSettings.h"

#include <QtGlobal>

#ifndef VK_CALENDAR_SITE_URL
#define VK_CALENDAR_SITE_URL "https://calendar.google.com"
#endif

namespace {
CalendarLinkSettings& stored()
{
    static CalendarLinkSettings settings = CalendarLinkSettings::standard();
    return settings;
}
} // namespace

CalendarLinkSettings CalendarLinkSettings::standard()
{
    QString site = qEnvironmentVariable("VK_CALENDAR_SITE_URL", QStringLiteral(VK_CALENDAR_SITE_URL)).trimmed();
    // Trailing slashes go, because the path added below brings its own.
    while (site.endsWith(u'/'))
        site.chop(1);
    CalendarLinkSettings settings;
    settings.templatePage = QUrl(site + QStringLiteral("/calendar/render"));
    return settings;
}

const CalendarLinkSettings& CalendarLinkSettings::current()
{
    return stored();
}

void CalendarLinkSettings::setCurrent(const CalendarLinkSettings& settings)
{
    stored() = settings;
}
