#pragma once

#include "logic/persistence/WriteResult.h"
#include "models/TeamProfile.h"

#include <QList>
#include <QString>
#include <optional>

// The user's teams (own ones and guest copies) in stored order, and which one is
// active. A stored active id that names no team falls back to the first team.
//
// Saving a team is refused in demo mode and while the active team is a followed copy;
// replacing, deleting, clearing and choosing the active team are refused in demo mode.
class TeamsService {
public:
    static QList<TeamProfile> loadAll();
    // The stored team list cannot be read at all, so no team is shown.
    static bool storedListUnreadable();
    static std::optional<TeamProfile> loadActive();
    static std::optional<QString> activeId();

    // A new team with a new id that becomes active; nothing when it could not be
    // stored or another device holds the account. In demo mode the demo team, with
    // nothing stored.
    static std::optional<TeamProfile> create(const QString& name);
    static WriteResult save(const TeamProfile& team); // insert or replace by id
    // Replaces the whole list; the active team becomes `activeTeamId` when a given
    // team has it, else the first team.
    static WriteResult replaceAll(const QList<TeamProfile>& teams, const std::optional<QString>& activeTeamId);
    static WriteResult remove(const QString& id); // the team record only, not its data
    static WriteResult setActive(const QString& id);
    static WriteResult clear();

    // Whether the last read set aside entries that could not be read.
    static bool lastReadPartial();
};
