#pragma once

#include "core/Json.h"
#include "core/RecordEnums.h"

#include <QString>
#include <optional>

// A local copy of another account's team: followed (read-only) or administered for
// its owner. The copy's data live in the ordinary stores; this record only says how
// the team id relates to the other account.
struct GuestTeam {
    QString teamId;
    QString ownerId;
    QString onlineTeamId;
    std::optional<QString> ownerName;
    QString name;
    GuestMode mode = GuestMode::follower;
    QString originalSig;
    QString sharedUpdatedAt;
    bool viewerOnly = false;
    bool seeActions = false;

    // Throws JsonFormatError when "teamId" is not a string or another key has the
    // wrong type. A missing or unknown mode reads as follower (read-only).
    static GuestTeam fromJson(const Json& obj);
    Json toJson() const;

    bool isReadOnly() const { return mode == GuestMode::follower; }

    bool operator==(const GuestTeam&) const = default;
};
