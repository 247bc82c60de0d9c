/*
 * Builds, stores and copies a team together with its players and staff. Reading and writing hand
 * each member to that member's own conversion, so a team's JSON nests theirs. The captain is kept
 * as a player id and resolved against the roster when asked for, which means a changed shirt
 * number shows up at once.
 */
#include "models/TeamProfile.h"

#include "core/Ids.h"

TeamProfile TeamProfile::make(const QString& teamName, QList<TeamPlayer> players, const QString& id)
{
    TeamProfile t;
    t.id = id.isEmpty() ? newTeamId() : id;
    t.teamName = teamName;
    t.players = std::move(players);
    return t;
}

QString TeamProfile::newTeamId()
{
    return Ids::withLetter(u't');
}

TeamProfile TeamProfile::fromJson(const Json& obj, bool* madeIds)
{
    if (!obj.is_object())
        throw JsonFormatError("a team is not an object");
    TeamProfile t;
    t.id = json::optString(obj, "id").value_or(QString());
    if (t.id.isEmpty()) {
        t.id = newTeamId();
        if (madeIds)
            *madeIds = true;
    }
    t.teamName = json::optString(obj, "teamName").value_or(QString());
    t.label = json::optString(obj, "label");
    if (const Json* players = json::optArray(obj, "players")) {
        // The same flag goes down to every player and staff member. Each call can only set it to
        // true, so at the end it tells whether at least one id in the whole team was made. An
        // entry that throws abandons the entire team.
        for (const Json& p : *players)
            t.players.append(TeamPlayer::fromJson(p, madeIds));
    }
    if (const Json* staff = json::optArray(obj, "staff")) {
        for (const Json& s : *staff)
            t.staff.append(StaffMember::fromJson(s, madeIds));
    }
    t.captainId = json::optString(obj, "captainId");
    return t;
}

Json TeamProfile::toJson() const
{
    Json o = Json::object();
    o["id"] = json::fromQString(id);
    o["teamName"] = json::fromQString(teamName);
    // A label of only spaces is not written and reads back as unset. Other labels are stored
    // untrimmed; displayName trims them when showing.
    if (label && !label->trimmed().isEmpty())
        o["label"] = json::fromQString(*label);
    Json p = Json::array();
    for (const TeamPlayer& player : players)
        p.push_back(player.toJson());
    o["players"] = std::move(p);
    // An empty staff list leaves its key out, while players are written even as an empty array.
    // Reading treats a missing list as empty, so both survive a round trip.
    if (!staff.isEmpty()) {
        Json s = Json::array();
        for (const StaffMember& member : staff)
            s.push_back(member.toJson());
        o["staff"] = std::move(s);
    }
    if (captainId)
        o["captainId"] = json::fromQString(*captainId);
    return o;
}

TeamProfile TeamProfile::copyWith(const TeamProfileChanges& c) const
{
    TeamProfile t = *this;
    if (c.id)
        t.id = c.id->isEmpty() ? newTeamId() : *c.id;
    if (c.teamName)
        t.teamName = *c.teamName;
    if (c.label)
        t.label = *c.label;
    // Replacing the roster does not touch captainId. If the captain is no longer among the new
    // players, captainNumber gives nothing until the caller also changes the captain.
    if (c.players)
        t.players = *c.players;
    if (c.staff)
        t.staff = *c.staff;
    if (c.captainId)
        t.captainId = *c.captainId;
    return t;
}

QString TeamProfile::displayName() const
{
    if (label) {
        const QString trimmed = label->trimmed();
        if (!trimmed.isEmpty())
            return trimmed;
    }
    return teamName;
}

bool TeamProfile::isCaptain(const QString& playerId) const
{
    // Both ids must be non-empty, otherwise an empty stored captain id would match a player whose
    // id is empty too.
    return captainId && !captainId->isEmpty() && !playerId.isEmpty() && *captainId == playerId;
}

std::optional<int> TeamProfile::captainNumber() const
{
    if (!captainId || captainId->isEmpty())
        return std::nullopt;
    for (const TeamPlayer& p : players) {
        if (p.id == *captainId)
            return p.number;
    }
    // The stored captain id belongs to nobody in the roster.
    return std::nullopt;
}
