/*
 * Reads and writes the record that ties a local team to another account. Reading insists on
 * teamId, turns other missing texts into empty strings and lets a bad mode or flag fall back.
 * Writing puts out every field, with ownerName as null when unset.
 */
#include "models/GuestTeam.h"

namespace {

// A flag of the wrong type counts as false instead of raising an error: both "true" in quotes and
// 1 give false.
bool exactlyTrue(const Json& obj, const char* key)
{
    const auto it = obj.find(key);
    return it != obj.end() && it->is_boolean() && it->get<bool>();
}

} // namespace

GuestTeam GuestTeam::fromJson(const Json& obj)
{
    if (!obj.is_object())
        throw JsonFormatError("a guest team is not an object");
    GuestTeam g;
    g.teamId = json::requireString(obj, "teamId");
    g.ownerId = json::optString(obj, "ownerId").value_or(QString());
    g.onlineTeamId = json::optString(obj, "onlineTeamId").value_or(QString());
    g.ownerName = json::optString(obj, "ownerName");
    g.name = json::optString(obj, "name").value_or(QString());
    const auto mode = obj.find("mode");
    // A number or null here also ends as follower, which makes isReadOnly() true.
    g.mode = (mode != obj.end() && mode->is_string()) ? guestModeFromName(json::toQString(*mode)) : GuestMode::follower;
    g.originalSig = json::optString(obj, "originalSig").value_or(QString());
    g.sharedUpdatedAt = json::optString(obj, "sharedUpdatedAt").value_or(QString());
    g.viewerOnly = exactlyTrue(obj, "viewerOnly");
    g.seeActions = exactlyTrue(obj, "seeActions");
    return g;
}

Json GuestTeam::toJson() const
{
    Json o = Json::object();
    o["teamId"] = json::fromQString(teamId);
    o["ownerId"] = json::fromQString(ownerId);
    o["onlineTeamId"] = json::fromQString(onlineTeamId);
    o["ownerName"] = ownerName ? json::fromQString(*ownerName) : Json(nullptr);
    o["name"] = json::fromQString(name);
    o["mode"] = json::fromQString(guestModeName(mode));
    o["originalSig"] = json::fromQString(originalSig);
    o["sharedUpdatedAt"] = json::fromQString(sharedUpdatedAt);
    o["viewerOnly"] = viewerOnly;
    o["seeActions"] = seeActions;
    return o;
}
