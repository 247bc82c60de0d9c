#include "logic/settings/ReminderSwitches.h"

#include "platform/PreferenceStore.h"

QString ReminderSwitches::preferenceKey(Kind kind)
{
    switch (kind) {
    case events: return QStringLiteral("notif_events_v1");
    case birthdays: return QStringLiteral("notif_birthdays_v1");
    case medCerts: return QStringLiteral("notif_medcerts_v1");
    case attendance: return QStringLiteral("notif_attendance_v1");
    case scores: return QStringLiteral("notif_scores_v1");
    }
    return {};
}

ReminderSwitches ReminderSwitches::load()
{
    ReminderSwitches switches;
    const PreferenceStore& store = Preferences::store();
    for (int i = 0; i < kCount; ++i)
        switches.on[i] = store.getBool(preferenceKey(Kind(i))).value_or(true);
    return switches;
}

WriteResult ReminderSwitches::save() const
{
    PreferenceStore& store = Preferences::store();
    bool stored = true;
    for (int i = 0; i < kCount; ++i)
        stored = store.setBool(preferenceKey(Kind(i)), on[i]) && stored;
    return writeResultOf(stored);
}

ReminderSwitches ReminderSwitches::with(Kind kind, bool value) const
{
    ReminderSwitches changed = *this;
    changed.on[kind] = value;
    return changed;
}
