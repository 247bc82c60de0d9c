#pragma once

#include "core/DateTime.h"
#include "core/Json.h"
#include "logic/cloud/ServiceResult.h"
#include "platform/cloud/CloudError.h"

#include <QDate>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

// Why a shared-team operation failed, as a text in the current language (or the
// server's message unchanged) that screens show as it is. `cloudError` keeps the
// client's error when the failure came from the way to the server (time-out, lost
// connection) rather than from a server answer, for callers that tell them apart.
struct TeamException {
    QString message;
    std::optional<CloudError> cloudError;
    // The server refuses this user the team's published data: no permission to see
    // it, blocked, or no longer a member. Nothing of it may stay on the device.
    bool dataRefused = false;

    bool isTransport() const { return cloudError && cloudError->isTransport(); }

    // A failure that came back from the client as it stands: the server's own message,
    // or, when no answer came (time-out, lost connection), what to check in the
    // current language; the client's own wording of those is no text for a screen.
    static TeamException of(const CloudError& error);
};

template <typename T>
using TeamResult = ServiceResult<T, TeamException>;
using TeamStatus = TeamResult<CloudDone>;
template <typename T>
using TeamCallback = std::function<void(TeamResult<T>)>;

// A permission key -> allowed map; only the ten known keys with boolean values.
using TeamPermissions = QMap<QString, bool>;

// One row of the online table `teams`: the online twin of an owner's local team.
struct Team {
    QString id;
    QString ownerId;
    QString name;
    // Only where the server answers it to the owner or a member on the roster (sharing,
    // following, `joinCode`): the team's row never carries it.
    QString joinCode;
    std::optional<QString> localRef;
    // group ("athlete", "follower", ...) -> its stored permissions
    QMap<QString, TeamPermissions> groupPermissions;

    // The ten permission keys, always in this order.
    static const QStringList& permissionKeys();
    static bool isPermissionKey(const QString& key);
    static bool defaultFor(const QString& group, const QString& key);
    static Team fromMap(const QJsonObject& row);

    // The stored value for that group and key, else the group's default.
    bool groupCan(const QString& group, const QString& key) const;
};

// One of the user's teams as the data hub lists it.
struct MyTeam {
    Team team;
    QString role;   // the user's membership role ("" in the administrator view)
    QString status; // the user's membership status ("" in the administrator view)
    bool isOwner = false;
    bool isAdminView = false;
    std::optional<QString> ownerName; // only in the administrator view

    bool isFollower() const { return status == QStringLiteral("follower"); }
    bool isCoach() const { return role == QStringLiteral("coach"); }
};

// One membership of a shared team with the member's public profile.
struct TeamMember {
    QString userId;
    QString role;
    QString status;
    std::optional<QString> firstName;
    std::optional<QString> lastName;
    // Only a link into the project's own avatar storage is kept.
    std::optional<QString> avatarUrl;
    std::optional<QDate> birthDate;
    std::optional<int> heightCm;
    bool publicExtraInfo = false;
    std::optional<QString> staffRole;
    std::optional<QString> club;
    std::optional<QString> dominantHand;
    std::optional<QString> previousTeams;
    std::optional<QString> guestRelation;
    std::optional<QString> guestTeam;
    bool isAdmin = false;
    std::optional<QString> playerId;
    std::optional<QString> suggestedPlayerId;
    TeamPermissions permissions;
    bool isAnonymous = false;

    static TeamMember fromMap(const QJsonObject& row);

    // First and last name joined; "Unnamed" in the current language when both are blank.
    QString displayName() const;
    bool isBlocked() const { return status == QStringLiteral("blocked"); }
    bool isCoach() const { return role == QStringLiteral("coach"); }
};

// The roster component the owner linked to the user and the player the user proposed.
struct TeamMemberLink {
    std::optional<QString> playerId;
    std::optional<QString> suggestedPlayerId;
};

// What the user may see of a followed team's published data, as the server decides
// it: the data at all (roster members always, a follower or guest only with "see
// data") and the full action list. `known` is false when either answer failed.
struct TeamAccess {
    bool known = false;
    bool seesData = false;
    bool seeActions = false;
};

struct GuestTeam;

// What a follower downloads of a published team: the owner's local team id (which the
// copy takes over), the publication time as the server wrote it ("" without one) and
// the one-team document (version, teams, matches, schedule, training sheets).
struct SharedDownload {
    QString teamId;
    QString updatedAt;
    Json payload;
};

// The client side of shared teams: static operations over the backend client and its
// session user. It keeps no state and never touches local data. Every answer arrives
// later, on the user-interface thread, through the callback.
class TeamService {
public:
    // The session user's id (anonymous users included), else nothing.
    static std::optional<QString> uid();
    static bool isLoggedIn() { return uid().has_value(); }

    // --- reading ---
    static void myTeams(TeamCallback<QList<MyTeam>> done);
    static void pendingInvites(TeamCallback<QList<MyTeam>> done);
    static void followedSquadre(TeamCallback<QList<MyTeam>> done);
    static void members(const QString& onlineTeamId, TeamCallback<QList<TeamMember>> done);
    static void myLink(const QString& onlineTeamId, std::function<void(TeamMemberLink)> done);
    // The online twin the user owns for a local team; nothing when there is none. An
    // error gives nothing too, unless `throwOnError` asks for it to be passed on.
    static void ownedOnlineTeam(const QString& localTeamId, TeamCallback<std::optional<Team>> done,
                                bool throwOnError = false);
    // The server's administrator answer (one rule with ProfileService::isAdmin).
    static void isAdmin(std::function<void(bool)> done);
    // What the user may see of that team's data (his permissions and his membership).
    static void myAccess(const QString& onlineTeamId, std::function<void(TeamAccess)> done);

    // --- joining and sharing ---
    // Signs in anonymously when nobody is signed in (that sign-in stays).
    static void followByCode(const QString& code, TeamCallback<Team> done);
    static void shareTeam(const QString& localTeamId, const QString& name, TeamCallback<Team> done);

    // --- members (managers) ---
    static void suggestMemberPlayer(const QString& onlineTeamId, const std::optional<QString>& playerId,
                                    TeamCallback<CloudDone> done);
    static void setMemberPlayer(const QString& onlineTeamId, const QString& userId,
                                const std::optional<QString>& playerId, TeamCallback<CloudDone> done);
    // A roster component is a player id or "staff:" + a staff member's id. Without one a
    // follower is invited onto the roster all the same, and anybody else is unlinked.
    static void linkMember(const QString& onlineTeamId, const QString& userId,
                           const std::optional<QString>& component, TeamCallback<CloudDone> done);
    static void setMemberRole(const QString& onlineTeamId, const QString& userId, const QString& role,
                              TeamCallback<CloudDone> done);
    static void setMemberPermissions(const QString& onlineTeamId, const QString& userId,
                                     const TeamPermissions& perms, TeamCallback<CloudDone> done);
    static void setGroupPermissions(const QString& onlineTeamId, const QString& group, const TeamPermissions& perms,
                                    TeamCallback<CloudDone> done);
    static void blockMember(const QString& onlineTeamId, const QString& userId, bool blocked,
                            TeamCallback<CloudDone> done);
    static void demoteToFollower(const QString& onlineTeamId, const QString& userId, TeamCallback<CloudDone> done);
    // The new join code.
    static void regenerateCode(const QString& onlineTeamId, TeamCallback<QString> done);
    // The team's join code, which the server gives only to the owner and the members on
    // the roster (the team's row never carries it).
    static void joinCode(const QString& onlineTeamId, TeamCallback<QString> done);
    static void removeMember(const QString& onlineTeamId, const QString& userId, TeamCallback<CloudDone> done);
    static void acceptRosterInvite(const QString& onlineTeamId, TeamCallback<CloudDone> done);
    static void declineRosterInvite(const QString& onlineTeamId, TeamCallback<CloudDone> done);
    static void leaveTeam(const QString& onlineTeamId, TeamCallback<CloudDone> done);
    static void deleteTeam(const QString& onlineTeamId, TeamCallback<CloudDone> done);

    // --- published data ---
    // A published document larger than this, or nested deeper, is not taken.
    static constexpr qsizetype kMaxSharedBytes = 64LL * 1024 * 1024;
    static constexpr int kMaxSharedDepth = 64;

    // Publishes the one-team document of an online team (with `notify`, members are
    // also told that it changed). Refused, sending nothing, while another device holds
    // the account.
    static void pushSharedData(const QString& onlineTeamId, const Json& payload, TeamCallback<CloudDone> done,
                               bool notify = false);
    // Announces the document already published as new, so that members refresh and are
    // told (the owner's data stay as he published them): what a co-coach publishes. A
    // team with no publication yet gets the not-published text.
    static void republishSharedData(const QString& onlineTeamId, TeamCallback<CloudDone> done);
    // A refusal of the data themselves comes back with `dataRefused` set.
    static void downloadShared(const QString& onlineTeamId, TeamCallback<SharedDownload> done);
    // Downloads a followed team and stores it as a read-only copy, made the active team.
    static void loadFollowedSquadra(const MyTeam& myTeam, TeamCallback<CloudDone> done);
    // Replaces a follower copy with the current publication. Only that copy changes:
    // a publication of another team id, or of one of the user's own teams, is refused.
    // When the server refuses the user the data, the copy is removed.
    static void refreshFollowedSquadra(const GuestTeam& guest, TeamCallback<CloudDone> done, bool activate = true);
    // The publication time of an online team; nothing without one or on any error.
    static void sharedUpdatedAt(const QString& onlineTeamId, std::function<void(std::optional<DateTime>)> done);
    // Whether a follower copy is older than the current publication.
    static void isFollowedStale(const GuestTeam& guest, std::function<void(bool)> done);
    static std::optional<QJsonObject> firstRowOrNull(const QJsonValue& reply);

    // --- reply shapes ---
    // A non-empty list gives its first element, an object itself; an empty list and
    // anything else are errors with their texts.
    static TeamResult<QJsonObject> firstRow(const QJsonValue& reply);
    // The follow-code error of a server message (looked up as plain substrings).
    static QString followErrorText(const QString& serverMessage);
    // A permission map as the server reads it: only known keys with boolean values.
    static TeamPermissions parsePermissions(const QJsonValue& value);
    static QMap<QString, TeamPermissions> parseGroupPermissions(const QJsonValue& value);
};
