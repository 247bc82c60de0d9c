#pragma once

#include "core/Json.h"
#include "models/StaffMember.h"
#include "models/TeamPlayer.h"

#include <QList>
#include <QString>
#include <optional>

struct TeamProfileChanges {
    std::optional<QString> id;
    std::optional<QString> teamName;
    std::optional<std::optional<QString>> label; // an empty inner value clears the label
    std::optional<QList<TeamPlayer>> players;
    std::optional<QList<StaffMember>> staff;
    std::optional<std::optional<QString>> captainId;
};

// One of the user's teams.
struct TeamProfile {
    QString id;
    QString teamName;
    std::optional<QString> label; // shown instead of the name when not blank
    QList<TeamPlayer> players;
    QList<StaffMember> staff;
    std::optional<QString> captainId;

    // A team always has an id: an empty one is replaced by a new "t" id.
    static TeamProfile make(const QString& teamName, QList<TeamPlayer> players = {}, const QString& id = {});
    static QString newTeamId();

    // Throws JsonFormatError on a wrong type (also of a player or staff entry). A
    // missing or empty id of the team, a player or a staff member is replaced by a
    // new one and reported through `madeIds`, so the caller can store the record
    // once and keep the ids stable.
    static TeamProfile fromJson(const Json& obj, bool* madeIds = nullptr);
    Json toJson() const;
    TeamProfile copyWith(const TeamProfileChanges& changes) const;

    QString displayName() const;
    bool isCaptain(const QString& playerId) const;
    std::optional<int> captainNumber() const;

    bool operator==(const TeamProfile&) const = default;
};
