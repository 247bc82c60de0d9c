/*
 * Converts the five switches to and from a JSON object and makes changed copies of them. Reading
 * and writing use the same five keys, so what toJson writes comes back from fromJson as an equal
 * value.
 */
#include "logic/notifications/NotificationSettings.h"

NotificationSettings NotificationSettings::fromJson(const Json& obj)
{
    if (!obj.is_object())
        throw JsonFormatError("the reminder switches are not an object");
    NotificationSettings s;
    s.events = json::optBoolValue(obj, "events").value_or(true);
    s.birthdays = json::optBoolValue(obj, "birthdays").value_or(true);
    s.medCerts = json::optBoolValue(obj, "medCerts").value_or(true);
    s.attendance = json::optBoolValue(obj, "attendance").value_or(true);
    s.scores = json::optBoolValue(obj, "scores").value_or(true);
    return s;
}

Json NotificationSettings::toJson() const
{
    Json obj = Json::object();
    obj["events"] = events;
    obj["birthdays"] = birthdays;
    obj["medCerts"] = medCerts;
    obj["attendance"] = attendance;
    obj["scores"] = scores;
    return obj;
}

// A field left unset in the changes keeps its current value: with events on and only scores set to
// false, the copy has events on and scores off.
NotificationSettings NotificationSettings::copyWith(const NotificationSettingsChanges& c) const
{
    NotificationSettings s = *this;
    s.events = c.events.value_or(events);
    s.birthdays = c.birthdays.value_or(birthdays);
    s.medCerts = c.medCerts.value_or(medCerts);
    s.attendance = c.attendance.value_or(attendance);
    s.scores = c.scores.value_or(scores);
    return s;
}
