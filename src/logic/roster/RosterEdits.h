#pragma once

#include "logic/persistence/WriteResult.h"
#include "models/ScheduleEvent.h"
#include "models/TeamProfile.h"

#include <QList>
#include <QString>
#include <optional>

// The changes the roster screen makes to its copy of the team. Each gives the
// whole new team; the screen shows it and stores it.
class RosterEdits {
public:
    struct PlayerSaved {
        TeamProfile team;
        bool captainMoved = false; // the captaincy went from another player to this one
    };

    // A new player is appended; an edited one replaces the entry with its id (no
    // such entry: the list stays as it is). The captain becomes this player when
    // `captain` is set, none when it is not set and he was captain, else stays.
    static PlayerSaved savePlayer(const TeamProfile& team, const TeamPlayer& player, bool captain, bool isNew);
    // Replaces the player with the same id; nothing when there is none.
    static std::optional<TeamProfile> updatePlayer(const TeamProfile& team, const TeamPlayer& player);
    // Removes every player with the id and clears the captain when it was him.
    static TeamProfile removePlayer(const TeamProfile& team, const QString& playerId);

    // A new member is appended; an edited one replaces the entry with its id, or is
    // appended when that entry is gone.
    static TeamProfile saveStaff(const TeamProfile& team, const StaffMember& member, bool isNew);
    static TeamProfile removeStaff(const TeamProfile& team, const QString& staffId);

    // The name to store for what was typed: trimmed, and only when it differs from
    // the stored one. A blank name is never stored: every other screen finds the
    // team's matches by its name.
    static std::optional<QString> nameToStore(const TeamProfile& team, const QString& typed);

    // The events with the player's attendance marks taken out of the events of
    // `teamId` only (another team may know a player with the same id); `changed`
    // tells whether any event lost a mark.
    static QList<ScheduleEvent> withoutAttendances(const QList<ScheduleEvent>& events, const QString& teamId,
        const QString& playerId, bool* changed);
    // Does the same on the stored calendar; writes only when an event changed.
    static WriteResult purgeAttendances(const QString& teamId, const QString& playerId);
};
