/*
 * Reads and writes one attendance mark as a JSON object holding a player id and a status name.
 */
#include "models/PlayerAttendance.h"

PlayerAttendance PlayerAttendance::fromJson(const Json& obj)
{
    if (!obj.is_object())
        throw JsonFormatError("an attendance is not an object");
    PlayerAttendance a;
    a.playerId = json::requireString(obj, "playerId");
    // An absent or non-text status is not an error: the default, presente, stays.
    const auto it = obj.find("status");
    if (it != obj.end() && it->is_string())
        a.status = attendanceStatusFromName(json::toQString(*it));
    return a;
}

Json PlayerAttendance::toJson() const
{
    Json o = Json::object();
    o["playerId"] = json::fromQString(playerId);
    o["status"] = json::fromQString(attendanceStatusName(status));
    return o;
}
