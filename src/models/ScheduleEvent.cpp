/*
 * Converts a calendar event between its struct and a JSON object. Most optional texts are handled
 * by two tables that pair a key with a member, and both directions loop over them, so a row added
 * there is read and written alike. Id and date must be present and valid, while absent optional
 * keys leave their members empty and are left out again on writing.
 */
#include "models/ScheduleEvent.h"

namespace {

// One row of the tables: the JSON key and a pointer to the member that holds its text.
struct OptionalText {
    const char* key;
    std::optional<QString> ScheduleEvent::*field;
};

// The optional texts in the order they are written, split where "isHome" sits between them.
const OptionalText kTextsBeforeHome[] = {
    { "startTime", &ScheduleEvent::startTime },
    { "endTime", &ScheduleEvent::endTime },
    { "notes", &ScheduleEvent::notes },
    { "meetingTime", &ScheduleEvent::meetingTime },
    { "gymName", &ScheduleEvent::gymName },
    { "gymAddress", &ScheduleEvent::gymAddress },
    { "weightsStartTime", &ScheduleEvent::weightsStartTime },
    { "weightsEndTime", &ScheduleEvent::weightsEndTime },
    { "opponent", &ScheduleEvent::opponent },
};

const OptionalText kTextsAfterHome[] = {
    { "matchGymName", &ScheduleEvent::matchGymName },
    { "matchGymAddress", &ScheduleEvent::matchGymAddress },
    { "matchCode", &ScheduleEvent::matchCode },
    { "refereeInfo", &ScheduleEvent::refereeInfo },
    { "refereeInfo2", &ScheduleEvent::refereeInfo2 },
    { "title", &ScheduleEvent::title },
};

} // namespace

ScheduleEvent ScheduleEvent::fromJson(const Json& obj)
{
    if (!obj.is_object())
        throw JsonFormatError("an event is not an object");
    ScheduleEvent e;
    e.id = json::requireString(obj, "id");
    const auto type = obj.find("type");
    // An absent or non-text type reads as other, not as the struct's own default of training.
    e.type = (type != obj.end() && type->is_string()) ? eventTypeFromName(json::toQString(*type)) : EventType::other;
    const auto date = DateTime::parse(json::requireString(obj, "date"));
    if (!date)
        throw JsonFormatError("the event date is not a date");
    e.date = *date;
    e.teamId = json::optString(obj, "teamId");
    for (const auto& t : kTextsBeforeHome)
        e.*t.field = json::optString(obj, t.key);
    // An event without the key counts as a home one.
    e.isHome = json::optBool(obj, "isHome", true);
    for (const auto& t : kTextsAfterHome)
        e.*t.field = json::optString(obj, t.key);
    if (const Json* list = json::optArray(obj, "attendances")) {
        // One malformed mark throws and so fails the whole event.
        for (const Json& a : *list)
            e.attendances.append(PlayerAttendance::fromJson(a));
    }
    return e;
}

Json ScheduleEvent::toJson() const
{
    Json o = Json::object();
    o["id"] = json::fromQString(id);
    o["type"] = json::fromQString(eventTypeName(type));
    o["date"] = json::fromQString(date.toIso());
    if (teamId)
        o["teamId"] = json::fromQString(*teamId);
    for (const auto& t : kTextsBeforeHome) {
        // The test is for presence, not content, so a text that is present but empty is still
        // written. The dot binds tighter than ->*, so t.field is resolved first.
        if (const auto& v = this->*t.field)
            o[t.key] = json::fromQString(*v);
    }
    o["isHome"] = isHome;
    for (const auto& t : kTextsAfterHome) {
        if (const auto& v = this->*t.field)
            o[t.key] = json::fromQString(*v);
    }
    // An empty list is left out, so no marks and no key mean the same.
    if (!attendances.isEmpty()) {
        Json list = Json::array();
        for (const PlayerAttendance& a : attendances)
            list.push_back(a.toJson());
        o["attendances"] = std::move(list);
    }
    return o;
}

ScheduleEvent ScheduleEvent::withTeam(const std::optional<QString>& newTeamId) const
{
    // Works on a copy; passing no id detaches the copy from its team.
    ScheduleEvent e = *this;
    e.teamId = newTeamId;
    return e;
}
