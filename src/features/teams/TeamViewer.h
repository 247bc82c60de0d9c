#pragma once

#include "logic/cloud/SharedTeamService.h"

#include <QMap>
#include <QString>
#include <optional>

// Who looks at a shared team's page, decided once from the membership it was
// opened with, and what the page therefore shows.
struct TeamViewer {
    bool owner = false;
    bool canManage = false;    // a coach of the team, or its owner (never in the administrator view)
    bool adminView = false;
    bool rosterAthlete = false; // neither managing nor administering, and not a plain follower
    bool follower = false;
    // Only members on the roster hold the join code and their roster link: a blocked
    // member must not pass on the code that blocking keeps him from using, and an
    // invited one is not on the roster yet.
    bool activeAthlete = false;

    static TeamViewer of(const MyTeam& team);

    bool showsCodeCard(const QString& joinCode) const { return !joinCode.isEmpty() && (canManage || activeAthlete); }
    bool showsMembers() const { return canManage || adminView; }
    bool showsLeave() const { return !adminView && !owner; }
};

// The two permission groups and how a member's editor starts and what it saves.
namespace teamperms {

using GroupOverrides = std::optional<QMap<QString, TeamPermissions>>;

inline const QString& athleteGroup()
{
    static const QString group = QStringLiteral("athlete");
    return group;
}
inline const QString& followerGroup()
{
    static const QString group = QStringLiteral("follower");
    return group;
}

// "athlete" for members on the roster, "follower" for everybody else.
QString groupOf(const TeamMember& member);

// The value saved from the page for that group and key when there is one, else the
// team row's value, else the default.
bool groupCan(const Team& team, const GroupOverrides& overrides, const QString& group, const QString& key);
TeamPermissions groupValues(const Team& team, const GroupOverrides& overrides, const QString& group);

// What the member editor shows first: the member's own value where set, else the
// group's. A coach has no permissions of his own that matter, so one who is turned
// back into an athlete starts from what his group may do.
TeamPermissions editorStart(const TeamMember& member, const TeamPermissions& group);

// What the member editor saves: the values the member already held as his own, the
// ones the user changed and the ones that differ from the group. A value that only
// repeats the group is left out, so the member keeps following later group changes.
TeamPermissions toSave(const TeamMember& member, const TeamPermissions& start, const TeamPermissions& edited,
    const TeamPermissions& group);

} // namespace teamperms
