/*
 * Boils a membership down to display flags and resolves permissions in layers, with a member's own
 * values above those of the group. Nothing here keeps state: groupValues calls groupCan for each
 * key, and its result is the group map that editorStart and toSave take.
 */
#include "features/teams/TeamViewer.h"

TeamViewer TeamViewer::of(const MyTeam& team)
{
    TeamViewer viewer;
    viewer.adminView = team.isAdminView;
    viewer.owner = team.isOwner && !team.isAdminView;
    viewer.canManage = !team.isAdminView && (team.isCoach() || team.isOwner);
    viewer.follower = team.isFollower();
    // Reads the three flags set above, so it must stay below them. A status other than "active"
    // leaves this true but activeAthlete false.
    viewer.rosterAthlete = !viewer.canManage && !viewer.adminView && !viewer.follower;
    viewer.activeAthlete = viewer.rosterAthlete && team.status == QStringLiteral("active");
    return viewer;
}

namespace teamperms {

QString groupOf(const TeamMember& member)
{
    return member.status == QStringLiteral("active") ? athleteGroup() : followerGroup();
}

bool groupCan(const Team& team, const GroupOverrides& overrides, const QString& group, const QString& key)
{
    if (overrides) {
        const auto saved = overrides->constFind(group);
        // A saved group that lacks the key falls through to the team, so a partial override
        // doesn't switch off the other permissions.
        if (saved != overrides->cend() && saved->contains(key))
            return saved->value(key);
    }
    return team.groupCan(group, key);
}

TeamPermissions groupValues(const Team& team, const GroupOverrides& overrides, const QString& group)
{
    TeamPermissions values;
    for (const QString& key : Team::permissionKeys())
        values.insert(key, groupCan(team, overrides, group, key));
    return values;
}

TeamPermissions editorStart(const TeamMember& member, const TeamPermissions& group)
{
    TeamPermissions start;
    for (const QString& key : Team::permissionKeys()) {
        const bool own = !member.isCoach() && member.permissions.contains(key);
        start.insert(key, own ? member.permissions.value(key) : group.value(key, false));
    }
    return start;
}

TeamPermissions toSave(const TeamMember& member, const TeamPermissions& start, const TeamPermissions& edited,
    const TeamPermissions& group)
{
    TeamPermissions saved;
    for (const QString& key : Team::permissionKeys()) {
        const bool value = edited.value(key, false);
        const bool heldOwn = !member.isCoach() && member.permissions.contains(key);
        // With no own value and group and start both true, an edited true is left out and an
        // edited false is saved.
        if (heldOwn || value != start.value(key, false) || value != group.value(key, false))
            saved.insert(key, value);
    }
    return saved;
}

} // namespace teamperms
