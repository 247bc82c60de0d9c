#include "logic/notifications/NotificationSettingsService.h"

#include "platform/PreferenceStore.h"

namespace {
const QString kEvents = QStringLiteral("notif_events_v1");
const QString kBirthdays = QStringLiteral("notif_birthdays_v1");
const QString kMedCerts = QStringLiteral("notif_medcerts_v1");
const QString kAttendance = QStringLiteral("notif_attendance_v1");
const QString kScores = QStringLiteral("notif_scores_v1");
} // namespace

NotificationSettings NotificationSettingsService::load()
{
    const PreferenceStore& prefs = Preferences::store();
    NotificationSettings s;
    s.events = prefs.getBool(kEvents).value_or(true);
    s.birthdays = prefs.getBool(kBirthdays).value_or(true);
    s.medCerts = prefs.getBool(kMedCerts).value_or(true);
    s.attendance = prefs.getBool(kAttendance).value_or(true);
    s.scores = prefs.getBool(kScores).value_or(true);
    return s;
}

WriteResult NotificationSettingsService::save(const NotificationSettings& s)
{
    PreferenceStore& prefs = Preferences::store();
    bool ok = prefs.setBool(kEvents, s.events);
    ok = prefs.setBool(kBirthdays, s.birthdays) && ok;
    ok = prefs.setBool(kMedCerts, s.medCerts) && ok;
    ok = prefs.setBool(kAttendance, s.attendance) && ok;
    ok = prefs.setBool(kScores, s.scores) && ok;
    return writeResultOf(ok);
}
