/*
 * Holds the five reminder switches in an array indexed by Kind and converts them to and from the
 * stored NotificationSettings. Changes are made on copies and reach storage only through save.
 */
#include "logic/settings/ReminderSwitches.h"

#include "logic/notifications/NotificationSettingsService.h"

QString ReminderSwitches::preferenceKey(Kind kind)
{
    switch (kind) {
    case events: return QStringLiteral("notif_events_v1");
    case birthdays: return QStringLiteral("notif_birthdays_v1");
    case medCerts: return QStringLiteral("notif_medcerts_v1");
    case attendance: return QStringLiteral("notif_attendance_v1");
    case scores: return QStringLiteral("notif_scores_v1");
    }
    // Reached only by a value outside the five kinds.
    return {};
}

// The reminder service reads the same five keys; one reader and writer serves both.
ReminderSwitches ReminderSwitches::load()
{
    const NotificationSettings stored = NotificationSettingsService::load();
    ReminderSwitches switches;
    // Filled by position, so this order must match the values of Kind, which save and with use as
    // indexes.
    switches.on = {stored.events, stored.birthdays, stored.medCerts, stored.attendance, stored.scores};
    return switches;
}

WriteResult ReminderSwitches::save() const
{
    NotificationSettings settings;
    settings.events = on[events];
    settings.birthdays = on[birthdays];
    settings.medCerts = on[medCerts];
    settings.attendance = on[attendance];
    settings.scores = on[scores];
    return NotificationSettingsService::save(settings);
}

// Leaves this object as it was; the caller has to save the returned copy.
ReminderSwitches ReminderSwitches::with(Kind kind, bool value) const
{
    ReminderSwitches changed = *this;
    changed.on[kind] = value;
    return changed;
}
