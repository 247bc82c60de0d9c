/*
 * Keeps each reminder switch as its own boolean preference: load reads them one by one, while save
 * hands all five to the store in a single call. Both go through the same key constants, so a
 * switch is read back from where it was written.
 */
#include "logic/notifications/NotificationSettingsService.h"

#include "platform/PreferenceStore.h"

namespace {
// These strings name values already stored: with a changed key, load would no longer find the
// user's choice and would read that switch as on.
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
    // One change of the five, written together: the preference file holds the calendar
    // too and can take tens of megabytes, rewritten whole on every write.
    std::vector<PreferenceStore::Change> changes;
    changes.push_back({kEvents, Json(s.events)});
    changes.push_back({kBirthdays, Json(s.birthdays)});
    changes.push_back({kMedCerts, Json(s.medCerts)});
    changes.push_back({kAttendance, Json(s.attendance)});
    changes.push_back({kScores, Json(s.scores)});
    return writeResultOf(Preferences::store().setAll(std::move(changes)));
}
