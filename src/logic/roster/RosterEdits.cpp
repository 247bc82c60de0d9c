/*
 * Works out the new team, or the new event list, that results from a change to the roster. The
 * functions that change a list edit a copy and return the result, so what was passed in stays as
 * it was; entries are found by id. Only purgeAttendances touches stored data: it loads the
 * calendar, filters it through withoutAttendances and saves it. removePlayer changes the team
 * alone, so purging the player's marks takes a separate call.
 */
#include "logic/roster/RosterEdits.h"

#include "logic/persistence/ScheduleService.h"

RosterEdits::PlayerSaved RosterEdits::savePlayer(const TeamProfile& team, const TeamPlayer& player, bool captain,
    bool isNew)
{
    QList<TeamPlayer> players = team.players;
    if (isNew) {
        players << player;
    } else {
        for (TeamPlayer& p : players) {
            if (p.id == player.id) {
                p = player;
                break;
            }
        }
    }
    const std::optional<QString> old = team.captainId;
    std::optional<QString> next = old;
    if (captain)
        next = player.id;
    else if (old == player.id)
        next = std::nullopt;
    PlayerSaved saved;
    saved.team = team.copyWith({ .players = players, .captainId = next });
    // False when the team had no captain before (an empty id counts as none) and when the captain
    // himself is saved again.
    saved.captainMoved = captain && old && !old->isEmpty() && *old != player.id;
    return saved;
}

std::optional<TeamProfile> RosterEdits::updatePlayer(const TeamProfile& team, const TeamPlayer& player)
{
    QList<TeamPlayer> players = team.players;
    for (TeamPlayer& p : players) {
        if (p.id == player.id) {
            p = player;
            // Returns at the first match, so of two players with one id only the first is
            // replaced, while removePlayer drops both.
            return team.copyWith({ .players = players });
        }
    }
    return std::nullopt;
}

TeamProfile RosterEdits::removePlayer(const TeamProfile& team, const QString& playerId)
{
    QList<TeamPlayer> players = team.players;
    players.removeIf([&](const TeamPlayer& p) { return p.id == playerId; });
    std::optional<QString> captain = team.captainId;
    if (captain == playerId)
        captain = std::nullopt;
    return team.copyWith({ .players = players, .captainId = captain });
}

TeamProfile RosterEdits::saveStaff(const TeamProfile& team, const StaffMember& member, bool isNew)
{
    QList<StaffMember> staff = team.staff;
    // Stays false for a new member as well, so one append below serves both cases.
    bool replaced = false;
    if (!isNew) {
        for (StaffMember& s : staff) {
            if (s.id == member.id) {
                s = member;
                replaced = true;
                break;
            }
        }
    }
    if (!replaced)
        staff << member;
    return team.copyWith({ .staff = staff });
}

TeamProfile RosterEdits::removeStaff(const TeamProfile& team, const QString& staffId)
{
    QList<StaffMember> staff = team.staff;
    staff.removeIf([&](const StaffMember& s) { return s.id == staffId; });
    return team.copyWith({ .staff = staff });
}

std::optional<QString> RosterEdits::nameToStore(const TeamProfile& team, const QString& typed)
{
    const QString name = typed.trimmed();
    if (name.isEmpty() || name == team.teamName)
        return std::nullopt;
    return name;
}

QList<ScheduleEvent> RosterEdits::withoutAttendances(const QList<ScheduleEvent>& events, const QString& teamId,
    const QString& playerId, bool* changed)
{
    QList<ScheduleEvent> result = events;
    bool any = false;
    for (ScheduleEvent& event : result) {
        if (event.teamId != teamId)
            continue;
        // The removal has its own statement: on the right of "any ||" it would be skipped once an
        // earlier event had lost a mark.
        const qsizetype removed = event.attendances.removeIf(
            [&](const PlayerAttendance& a) { return a.playerId == playerId; });
        any = any || removed > 0;
    }
    // The caller may pass null when it does not need the answer.
    if (changed)
        *changed = any;
    return result;
}

WriteResult RosterEdits::purgeAttendances(const QString& teamId, const QString& playerId)
{
    bool changed = false;
    const QList<ScheduleEvent> events = withoutAttendances(ScheduleService::load(), teamId, playerId, &changed);
    // Nothing to write counts as success.
    if (!changed)
        return WriteResult::saved;
    return ScheduleService::saveAll(events);
}
