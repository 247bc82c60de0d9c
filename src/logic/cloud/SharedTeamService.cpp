/*
 * Asks the backend about online teams and changes them: listing, joining, sharing, member links,
 * permissions and removal. Reads turn rows into values through the fromMap() readers, while member
 * changes go through callMemberProcedure() or deleteRows(), which word their errors with
 * refusal(). Answers arrive through callbacks, which can run before the call returns when there is
 * no client or user. The listing and access reads fetch the client again between requests, since
 * it may be gone when an answer arrives. A missing client means empty data to the reads, but an
 * error text to several of the writes.
 */
#include "logic/cloud/SharedTeamService.h"

#include "l10n/AppLocale.h"
#include "logic/cloud/CloudAccess.h"
#include "logic/cloud/CloudRow.h"
#include "logic/cloud/ProfileService.h"
#include "logic/cloud/QuotaRefusal.h"
#include "logic/cloud/SessionService.h"
#include "logic/persistence/ReadOnlyMode.h"
#include "platform/cloud/BackendClient.h"

#include <QJsonArray>
#include <QSet>
#include <algorithm>
#include <memory>

namespace {

const AppLocalizations& texts()
{
    return AppLocale::texts();
}

BackendClient* reachableClient()
{
    return cloudaccess::client();
}

// For failures decided on this side. They carry no CloudError, so a caller that inspects
// cloudError, as the publisher does for quotas, has to test for its presence first.
TeamException textOnly(const QString& message)
{
    return TeamException{message, std::nullopt};
}

// A refused team write as the user reads it. A sign-in that lost the account is told
// so whatever the operation: the operation's own failure text would name a wrong cause.
// A write that got no answer says what to check instead.
TeamException refusal(const CloudError& error, const std::function<QString(const QString&)>& failureText)
{
    if (auto takenOver = SessionService::takenOverAnswer(error))
        return TeamException{*takenOver, error};
    // No answer is no refusal: the server may have done it all the same.
    if (error.isTransport())
        return TeamException::of(error);
    // Without a `failureText` the server's message is wrapped in the general operation-failed
    // text.
    return TeamException{failureText ? failureText(error.message) : texts().acctErrOperationFailed(error.message), error};
}

}  // namespace

// The wording used by the reads: a request without an answer gets a general text, a server error
// keeps the server's message. The error itself travels along in both cases, so callers can still
// tell the two apart.
TeamException TeamException::of(const CloudError& error)
{
    if (error.isTransport())
        return TeamException{texts().acctSomethingWentWrong(), error};
    return TeamException{error.message, error};
}

namespace {

// Other people's profiles are read through the team's view of them, which holds the
// private details only while their owner makes them public.
const QString& memberProfiles()
{
    static const QString table = QStringLiteral("member_profiles");
    return table;
}

// The columns of the member's public profile that a membership row embeds.
const QString& memberColumns()
{
    // %1 becomes the name of the embedded table, and TeamMember::fromMap() looks for the embedded
    // object under that same name. A profile column that the reader copies has to be requested
    // here as well.
    static const QString columns = QStringLiteral(
        "user_id, role, status, player_id, suggested_player_id, permissions, "
        "%1(first_name, last_name, avatar_url, birth_date, height_cm, public_extra_info, role, staff_role, club, "
        "dominant_hand, previous_teams, guest_relation, guest_team)").arg(memberProfiles());
    return columns;
}

QString lowered(const QString& text)
{
    return text.toLower();
}

// Walks the known keys and not the map, so an unknown key is not sent and a missing one is left
// out instead of being sent as false. For example {chat: true, other: true} becomes {"chat":
// true}.
QJsonObject permissionsJson(const TeamPermissions& perms)
{
    QJsonObject object;
    for (const QString& key : Team::permissionKeys()) {
        if (perms.contains(key))
            object.insert(key, perms.value(key));
    }
    return object;
}

// A member procedure: nothing without backend but the backend text; a request error
// becomes "Couldn't complete the operation: " + the server's message, or the given text.
void callMemberProcedure(const QString& name, const QJsonObject& params, TeamCallback<CloudDone> done,
                         std::function<QString(const QString&)> failureText = {})
{
    BackendClient* client = reachableClient();
    if (!client) {
        done(textOnly(texts().acctErrBackendUnavailable()));
        return;
    }
    client->rpc(name, params, [done, failureText](CloudResult<QJsonValue> r) {
        if (!r.ok()) {
            done(refusal(r.error(), failureText));
            return;
        }
        // The reply's value is not read: an answer without an error counts as success.
        done(CloudDone{});
    });
}

// A delete that the row rules may turn into "no row deleted": when the row is still
// there afterwards, the caller was not allowed, and saying it worked would be false.
void deleteRows(const QString& table, const QList<QPair<QString, QString>>& keys,
                std::function<QString(const QString&)> failureText, TeamCallback<CloudDone> done)
{
    // With no client this ends as done, unlike callMemberProcedure(), which answers with an error
    // text.
    BackendClient* client = reachableClient();
    if (!client) {
        done(CloudDone{});
        return;
    }
    TableQuery query = client->from(table);
    // The pairs narrow the delete together. The list must hold at least one pair: an empty one
    // would leave the request without a filter, and keys.first() below needs an element.
    for (const auto& [column, value] : keys)
        query.eq(column, value);
    query.remove([query, keys, failureText, done](CloudResult<QJsonArray> r) {
        if (!r.ok()) {
            done(refusal(r.error(), failureText));
            return;
        }
        // The reply lists the deleted rows, so one that is not empty settles the matter without a
        // second request.
        if (!r.value().isEmpty()) {
            done(CloudDone{});
            return;
        }
        // The copy keeps the filters of the delete, so the check looks for the very row that was
        // meant. If it is gone, the wanted state is reached, whoever removed it, and the caller
        // hears success.
        TableQuery check = query;
        check.select(keys.first().first);
        check.fetchFirst([failureText, done](CloudResult<std::optional<QJsonObject>> still) {
            if (!still.ok()) {
                done(refusal(still.error(), failureText));
                return;
            }
            if (still.value())
                done(textOnly(failureText(QStringLiteral("NOT_ALLOWED"))));
            else
                done(CloudDone{});
        });
    });
}

} // namespace

// --- Team -------------------------------------------------------------------------------

const QStringList& Team::permissionKeys()
{
    // This list filters in both directions: parsePermissions() drops server keys that are not in
    // it, and permissionsJson() does not send others. A new permission gets through only once it
    // is added here.
    static const QStringList keys{QStringLiteral("see_data"),         QStringLiteral("see_all_sheets"),
                                  QStringLiteral("comment"),          QStringLiteral("chat"),
                                  QStringLiteral("propose"),          QStringLiteral("see_contacts"),
                                  QStringLiteral("see_actions"),      QStringLiteral("see_trajectories"),
                                  QStringLiteral("see_attendance"),   QStringLiteral("see_video")};
    return keys;
}

bool Team::isPermissionKey(const QString& key)
{
    return permissionKeys().contains(key);
}

// The same defaults the server applies when it strips the shared data, so that what
// the permission switches show is what members get: roster athletes see contacts,
// actions, trajectories, attendance and video; followers see none of them until the
// owner allows it.
bool Team::defaultFor(const QString& group, const QString& key)
{
    // A pair not named here is off: "athlete" with "chat" gives false, and so does "follower" with
    // "see_video". An unknown group or key gives false too.
    return group == QStringLiteral("athlete")
        && (key == QStringLiteral("see_contacts") || key == QStringLiteral("see_actions")
            || key == QStringLiteral("see_trajectories") || key == QStringLiteral("see_attendance")
            || key == QStringLiteral("see_video"));
}

// A stored value wins even when it is false; the default fills in when the group or the key is
// missing. With {see_video: false} stored for athletes, see_video is false while see_actions still
// gives the default true.
bool Team::groupCan(const QString& group, const QString& key) const
{
    const auto stored = groupPermissions.constFind(group);
    if (stored != groupPermissions.cend() && stored->contains(key))
        return stored->value(key);
    return defaultFor(group, key);
}

// Missing texts become empty strings, but localRef stays optional, so a team with no local
// counterpart can be told from one that has it. An empty id is left for the caller to handle, as
// foreignTeamsForAdmin() does by dropping the row.
Team Team::fromMap(const QJsonObject& row)
{
    Team team;
    team.id = cloudrow::textOrEmpty(row, QStringLiteral("id"));
    team.ownerId = cloudrow::textOrEmpty(row, QStringLiteral("owner_id"));
    team.name = cloudrow::textOrEmpty(row, QStringLiteral("name"));
    team.joinCode = cloudrow::textOrEmpty(row, QStringLiteral("join_code"));
    team.localRef = cloudrow::text(row, QStringLiteral("local_ref"));
    team.groupPermissions = TeamService::parseGroupPermissions(row.value(QStringLiteral("group_permissions")));
    return team;
}

// --- TeamMember ---------------------------------------------------------------------------

TeamMember TeamMember::fromMap(const QJsonObject& row)
{
    using namespace cloudrow;
    TeamMember m;
    m.userId = textOrEmpty(row, QStringLiteral("user_id"));
    m.role = textOrEmpty(row, QStringLiteral("role"));
    m.status = textOrEmpty(row, QStringLiteral("status"));
    m.playerId = text(row, QStringLiteral("player_id"));
    m.suggestedPlayerId = text(row, QStringLiteral("suggested_player_id"));
    m.permissions = TeamService::parsePermissions(row.value(QStringLiteral("permissions")));
    const QJsonValue embedded = row.value(memberProfiles());
    // The membership alone is still a usable member: the profile fields keep their defaults, and
    // displayName() then gives the placeholder text.
    if (!embedded.isObject())
        return m;
    // The profile's own reader applies the same column rules (and the avatar check).
    const Profile profile = Profile::fromMap(embedded.toObject());
    m.firstName = profile.firstName;
    m.lastName = profile.lastName;
    m.avatarUrl = profile.avatarUrl;
    m.birthDate = profile.birthDate;
    m.heightCm = profile.heightCm;
    m.publicExtraInfo = profile.publicExtraInfo;
    m.staffRole = profile.staffRole;
    m.club = profile.club;
    m.dominantHand = profile.dominantHand;
    m.previousTeams = profile.previousTeams;
    m.guestRelation = profile.guestRelation;
    m.guestTeam = profile.guestTeam;
    // Two different roles meet here. m.role comes from the membership row and belongs to the team;
    // profile.role belongs to the account, and it alone decides isAdmin.
    m.isAdmin = profile.role == QStringLiteral("admin");
    return m;
}

// Borrows the profile's own way of joining the names, so members and profiles read alike. A member
// with no name gets a placeholder, so the user interface has a text to show.
QString TeamMember::displayName() const
{
    Profile names;
    names.firstName = firstName;
    names.lastName = lastName;
    const QString joined = names.displayName();
    return joined.isEmpty() ? texts().acctMemberUnnamed() : joined;
}

// --- reply shapes ---------------------------------------------------------------------------

TeamResult<QJsonObject> TeamService::firstRow(const QJsonValue& reply)
{
    // A procedure may answer with a list of rows or with a bare object, and both come down to one
    // row. [{a}, {b}] gives the first object, [] the empty-reply text, and [5], a string or null
    // the unexpected-reply text.
    if (reply.isArray()) {
        const QJsonArray rows = reply.toArray();
        if (rows.isEmpty())
            return textOnly(texts().acctErrEmptyReply());
        if (!rows.first().isObject())
            return textOnly(texts().acctErrUnexpectedReply());
        return rows.first().toObject();
    }
    if (reply.isObject())
        return reply.toObject();
    return textOnly(texts().acctErrUnexpectedReply());
}

// The server's codes are searched for inside the message, so they are found even with other words
// around them. The first match in this order decides, and a message without a known code is shown
// within the general failure text.
QString TeamService::followErrorText(const QString& serverMessage)
{
    if (serverMessage.contains(QStringLiteral("INVALID_CODE")))
        return texts().acctErrInvalidCode();
    if (serverMessage.contains(QStringLiteral("TOO_MANY_ATTEMPTS")))
        return texts().acctErrTooManyAttempts();
    if (serverMessage.contains(QStringLiteral("BLOCKED")))
        return texts().acctErrBlocked();
    return texts().acctErrOperationFailed(serverMessage);
}

// Keeps known keys with a real boolean: {"chat": true, "comment": "yes", "other": true} gives
// {chat: true}. A dropped key is absent and not false, which matters to groupCan(), where an
// absent key falls back to the default.
TeamPermissions TeamService::parsePermissions(const QJsonValue& value)
{
    TeamPermissions perms;
    if (!value.isObject())
        return perms;
    const QJsonObject object = value.toObject();
    for (auto it = object.begin(); it != object.end(); ++it) {
        if (Team::isPermissionKey(it.key()) && it.value().isBool())
            perms.insert(it.key(), it.value().toBool());
    }
    return perms;
}

// Group names are taken as they come; just the keys inside them are checked. A group whose value
// is not an object is skipped, while one with an empty object stays as an empty entry, for which
// groupCan() uses the defaults.
QMap<QString, TeamPermissions> TeamService::parseGroupPermissions(const QJsonValue& value)
{
    QMap<QString, TeamPermissions> groups;
    if (!value.isObject())
        return groups;
    const QJsonObject object = value.toObject();
    for (auto it = object.begin(); it != object.end(); ++it) {
        if (it.value().isObject())
            groups.insert(it.key(), parsePermissions(it.value()));
    }
    return groups;
}

// --- reading ----------------------------------------------------------------------------------

std::optional<QString> TeamService::uid()
{
    return cloudaccess::userId();
}

namespace {

// Ignores case, and keeps teams whose names differ in case alone in the order they came in.
void sortByName(QList<MyTeam>& teams)
{
    std::stable_sort(teams.begin(), teams.end(), [](const MyTeam& a, const MyTeam& b) {
        return lowered(a.team.name) < lowered(b.team.name);
    });
}

// Every other team of the backend, for an administrator, with the owners' names where
// their profiles give one.
void foreignTeamsForAdmin(const QSet<QString>& excluded, TeamCallback<QList<MyTeam>> done)
{
    BackendClient* client = reachableClient();
    if (!client) {
        done(QList<MyTeam>{});
        return;
    }
    client->from(QStringLiteral("teams")).select(QStringLiteral("*")).fetch([excluded, done](CloudResult<QJsonArray> r) {
        if (!r.ok()) {
            // A request without an answer is reported, because the list would otherwise look
            // complete. A refusal by the server counts as "no other teams", so the administrator's
            // own teams are still shown.
            if (r.error().isTransport())
                done(TeamException::of(r.error()));
            else
                done(QList<MyTeam>{});
            return;
        }
        auto teams = std::make_shared<QList<MyTeam>>();
        QStringList owners;
        for (const QJsonValue& row : r.value()) {
            if (!row.isObject())
                continue;
            MyTeam entry;
            entry.team = Team::fromMap(row.toObject());
            // `excluded` holds the teams the administrator already belongs to; without this test
            // they would appear twice in the joined list.
            if (entry.team.id.isEmpty() || excluded.contains(entry.team.id))
                continue;
            entry.isAdminView = true;
            // Owners are collected once each, so that one query can fetch the names for the whole
            // list.
            if (!entry.team.ownerId.isEmpty() && !owners.contains(entry.team.ownerId))
                owners << entry.team.ownerId;
            teams->append(entry);
        }
        if (teams->isEmpty()) {
            done(QList<MyTeam>{});
            return;
        }
        auto finish = [teams, done]() {
            sortByName(*teams);
            done(*teams);
        };
        // The names are an extra. With no client, no owners or a failed query the list is
        // delivered all the same, just without them.
        BackendClient* again = reachableClient();
        if (!again || owners.isEmpty()) {
            finish();
            return;
        }
        again->from(memberProfiles())
            .select(QStringLiteral("id, first_name, last_name"))
            .where(RestFilter::in(QStringLiteral("id"), owners))
            .fetch([teams, finish](CloudResult<QJsonArray> names) {
                if (names.ok()) {
                    QMap<QString, QString> byOwner;
                    for (const QJsonValue& row : names.value()) {
                        const Profile p = Profile::fromMap(row.toObject());
                        // An owner without a name gets no entry, so ownerName stays unset and is
                        // not filled with an empty text.
                        if (!p.displayName().isEmpty())
                            byOwner.insert(p.id, p.displayName());
                    }
                    for (MyTeam& entry : *teams) {
                        if (byOwner.contains(entry.team.ownerId))
                            entry.ownerName = byOwner.value(entry.team.ownerId);
                    }
                }
                finish();
            });
    });
}

} // namespace

// Builds the list in up to three steps: the user's memberships with their teams embedded, the
// administrator question, and for administrators the remaining teams. Nobody signed in gives an
// empty list, not an error.
void TeamService::myTeams(TeamCallback<QList<MyTeam>> done)
{
    BackendClient* client = reachableClient();
    const auto me = uid();
    if (!client || !me) {
        done(QList<MyTeam>{});
        return;
    }
    client->from(QStringLiteral("team_members"))
        .select(QStringLiteral("role, status, teams(*)"))
        .eq(QStringLiteral("user_id"), *me)
        .fetch([me, done](CloudResult<QJsonArray> r) {
            if (!r.ok()) {
                done(TeamException::of(r.error()));
                return;
            }
            QList<MyTeam> own;
            for (const QJsonValue& value : r.value()) {
                const QJsonObject row = value.toObject();
                const QJsonValue embedded = row.value(QStringLiteral("teams"));
                // A membership row that came without its team has nothing to show and is skipped.
                if (!embedded.isObject())
                    continue;
                MyTeam entry;
                entry.team = Team::fromMap(embedded.toObject());
                entry.role = cloudrow::textOrEmpty(row, QStringLiteral("role"));
                entry.status = cloudrow::textOrEmpty(row, QStringLiteral("status"));
                entry.isOwner = entry.team.ownerId == *me;
                own.append(entry);
            }
            // Teams the user merely follows go last, whatever their names: a followed "Alfa" comes
            // after "Beta", where the user is a member.
            std::stable_sort(own.begin(), own.end(), [](const MyTeam& a, const MyTeam& b) {
                if (a.isFollower() != b.isFollower())
                    return !a.isFollower();
                return lowered(a.team.name) < lowered(b.team.name);
            });
            isAdmin([own, done](bool admin) {
                if (!admin) {
                    done(own);
                    return;
                }
                QSet<QString> ids;
                for (const MyTeam& entry : own)
                    ids.insert(entry.team.id);
                foreignTeamsForAdmin(ids, [own, done](TeamResult<QList<MyTeam>> foreign) {
                    // When the second list fails, the whole call fails, the user's own teams
                    // included. A part of the list is not passed off as the whole.
                    if (!foreign.ok()) {
                        done(foreign.error());
                        return;
                    }
                    // The two lists are sorted separately and not merged, so an administrator sees
                    // the user's own teams first and the others as a second block.
                    done(own + foreign.value());
                });
            });
        });
}

// Filters the answer of myTeams(), so it costs the same requests and passes on the same errors.
// The status "requested" marks an invitation that has not been answered.
void TeamService::pendingInvites(TeamCallback<QList<MyTeam>> done)
{
    myTeams([done](TeamResult<QList<MyTeam>> r) {
        if (!r.ok()) {
            done(r.error());
            return;
        }
        QList<MyTeam> invites;
        for (const MyTeam& entry : r.value()) {
            if (entry.status == QStringLiteral("requested"))
                invites.append(entry);
        }
        done(invites);
    });
}

// Also built on myTeams(). Owned teams and those seen as an administrator are left out, and so is
// a team without a local_ref.
void TeamService::followedSquadre(TeamCallback<QList<MyTeam>> done)
{
    myTeams([done](TeamResult<QList<MyTeam>> r) {
        if (!r.ok()) {
            done(r.error());
            return;
        }
        QList<MyTeam> followed;
        for (const MyTeam& entry : r.value()) {
            // An active athlete counts as following just like a follower does; an active coach
            // does not, nor does a member whose status is still "requested".
            const bool following = entry.status == QStringLiteral("follower")
                || (entry.status == QStringLiteral("active") && !entry.isCoach());
            if (following && !entry.isOwner && !entry.isAdminView && entry.team.localRef
                && !entry.team.localRef->isEmpty())
                followed.append(entry);
        }
        done(followed);
    });
}

void TeamService::members(const QString& onlineTeamId, TeamCallback<QList<TeamMember>> done)
{
    BackendClient* client = reachableClient();
    if (!client) {
        done(QList<TeamMember>{});
        return;
    }
    client->from(QStringLiteral("team_members"))
        .select(memberColumns())
        .eq(QStringLiteral("team_id"), onlineTeamId)
        .fetch([onlineTeamId, done](CloudResult<QJsonArray> r) {
            if (!r.ok()) {
                done(TeamException::of(r.error()));
                return;
            }
            // Needed by the filter below, which keeps the caller's own row even when the caller is
            // an administrator. With nobody signed in the comparison holds for every
            // administrator, and none is listed.
            const auto me = uid();
            auto list = std::make_shared<QList<TeamMember>>();
            for (const QJsonValue& row : r.value()) {
                TeamMember member = TeamMember::fromMap(row.toObject());
                // Administrators who joined another user's team stay invisible to its other members.
                if (member.isAdmin && member.userId != me)
                    continue;
                list->append(member);
            }
            // Both ways out end here, so the list is sorted with or without the second request.
            // Coaches come first, then display names regardless of case; a member without a name
            // sorts under the placeholder text.
            auto finish = [list, done]() {
                std::stable_sort(list->begin(), list->end(), [](const TeamMember& a, const TeamMember& b) {
                    if (a.isCoach() != b.isCoach())
                        return a.isCoach();
                    return lowered(a.displayName()) < lowered(b.displayName());
                });
                done(*list);
            };
            BackendClient* again = reachableClient();
            if (!again) {
                finish();
                return;
            }
            // The second request just marks the anonymous members. If it fails or answers in
            // another shape, the flags stay as they were and the list is still delivered.
            again->rpc(QStringLiteral("team_anon_members"), QJsonObject{{QStringLiteral("p_team"), onlineTeamId}},
                       [list, finish](CloudResult<QJsonValue> anon) {
                           if (anon.ok() && anon.value().isArray()) {
                               QSet<QString> ids;
                               // Going through toVariant() accepts ids sent as JSON strings as
                               // well as numbers.
                               for (const QJsonValue& id : anon.value().toArray())
                                   ids.insert(id.toVariant().toString());
                               for (TeamMember& member : *list)
                                   member.isAnonymous = member.isAnonymous || ids.contains(member.userId);
                           }
                           finish();
                       });
        });
}

// `done` has no way to hear an error: no client, no user, a failed request and a missing row all
// give an empty link, which looks the same as a member linked to no player.
void TeamService::myLink(const QString& onlineTeamId, std::function<void(TeamMemberLink)> done)
{
    BackendClient* client = reachableClient();
    const auto me = uid();
    if (!client || !me) {
        done(TeamMemberLink{});
        return;
    }
    client->from(QStringLiteral("team_members"))
        .select(QStringLiteral("player_id, suggested_player_id"))
        .eq(QStringLiteral("team_id"), onlineTeamId)
        .eq(QStringLiteral("user_id"), *me)
        .fetchFirst([done](CloudResult<std::optional<QJsonObject>> r) {
            TeamMemberLink link;
            if (r.ok() && r.value()) {
                link.playerId = cloudrow::text(*r.value(), QStringLiteral("player_id"));
                link.suggestedPlayerId = cloudrow::text(*r.value(), QStringLiteral("suggested_player_id"));
            }
            done(link);
        });
}

// Finds the online twin of a local team. The owner filter is needed beside local_ref, since
// another user's team could carry the same local id.
void TeamService::ownedOnlineTeam(const QString& localTeamId, TeamCallback<std::optional<Team>> done, bool throwOnError)
{
    BackendClient* client = reachableClient();
    const auto me = uid();
    if (!client || !me) {
        done(std::optional<Team>());
        return;
    }
    client->from(QStringLiteral("teams"))
        .select(QStringLiteral("*"))
        .eq(QStringLiteral("owner_id"), *me)
        .eq(QStringLiteral("local_ref"), localTeamId)
        .fetchFirst([done, throwOnError](CloudResult<std::optional<QJsonObject>> r) {
            // Nothing is thrown, despite the parameter's name: the error goes to `done`. Without
            // throwOnError a failed request looks the same as "no twin", so a caller that acts on
            // a missing twin should ask for errors. A missing client or user gives an empty result
            // with either setting.
            if (!r.ok()) {
                if (throwOnError)
                    done(TeamException::of(r.error()));
                else
                    done(std::optional<Team>());
                return;
            }
            if (!r.value())
                done(std::optional<Team>());
            else
                done(std::optional<Team>(Team::fromMap(*r.value())));
        });
}

void TeamService::isAdmin(std::function<void(bool)> done)
{
    ProfileService::isAdmin(std::move(done));
}

// Needs two answers, the granted permissions and then the membership status, because seesData
// depends on both. A failure on the way gives a default TeamAccess; `known` is set just at the end
// of the full path, so callers can tell "could not find out" from "not allowed".
void TeamService::myAccess(const QString& onlineTeamId, std::function<void(TeamAccess)> done)
{
    BackendClient* client = reachableClient();
    const auto me = uid();
    if (!client || !me) {
        done(TeamAccess{});
        return;
    }
    client->rpc(QStringLiteral("my_permissions"), QJsonObject{{QStringLiteral("p_team"), onlineTeamId}},
                [onlineTeamId, me, done](CloudResult<QJsonValue> perms) {
                    BackendClient* again = reachableClient();
                    if (!perms.ok() || !perms.value().isObject() || !again) {
                        done(TeamAccess{});
                        return;
                    }
                    const TeamPermissions granted = parsePermissions(perms.value());
                    again->from(QStringLiteral("team_members"))
                        .select(QStringLiteral("status"))
                        .eq(QStringLiteral("team_id"), onlineTeamId)
                        .eq(QStringLiteral("user_id"), *me)
                        .fetchFirst([granted, done](CloudResult<std::optional<QJsonObject>> row) {
                            if (!row.ok() || !row.value()) {
                                done(TeamAccess{});
                                return;
                            }
                            // With no permissions granted, "active" sees the data and "follower"
                            // does not. "requested" does not see them even if see_data is granted.
                            const QString status = row.value()->value(QStringLiteral("status")).toString();
                            TeamAccess access;
                            access.known = true;
                            // As the server rules it: roster members always, a follower or guest
                            // only with the permission, nobody else.
                            access.seesData = status == QStringLiteral("active")
                                || (status == QStringLiteral("follower") && granted.value(QStringLiteral("see_data")));
                            // Taken from the permission alone, whatever the status; a key that is
                            // missing reads as false.
                            access.seeActions = granted.value(QStringLiteral("see_actions"));
                            done(access);
                        });
                });
}

// --- joining and sharing ----------------------------------------------------------------------

namespace {

// Sends the code for whoever is signed in at that moment. followByCode() makes sure that there is
// such a user, if need be an anonymous one.
void follow(BackendClient* client, const QString& code, TeamCallback<Team> done)
{
    client->rpc(QStringLiteral("follow_team_by_code"), QJsonObject{{QStringLiteral("p_code"), code}},
                [done](CloudResult<QJsonValue> r) {
                    if (!r.ok()) {
                        done(TeamException{TeamService::followErrorText(r.error().message), r.error()});
                        return;
                    }
                    const QJsonValue reply = r.value();
                    // A code that matches nothing may come back without an error, as null or as an
                    // object whose id is null. Both are told as an invalid code here, before
                    // firstRow() would accept the object as a team. An array goes on to
                    // firstRow().
                    const bool withId = reply.isObject() && !reply.toObject().value(QStringLiteral("id")).isNull()
                        && !reply.toObject().value(QStringLiteral("id")).isUndefined();
                    if (reply.isNull() || reply.isUndefined() || (reply.isObject() && !withId)) {
                        done(textOnly(texts().acctErrInvalidCode()));
                        return;
                    }
                    const auto row = TeamService::firstRow(reply);
                    if (!row.ok()) {
                        done(row.error());
                        return;
                    }
                    const Team team = Team::fromMap(row.value());
                    // Started before the caller hears of the new team.
                    ReadOnlyMode::refresh();
                    done(team);
                });
}

} // namespace

// Works without an account as well. A signed-in user tries the code directly; otherwise an
// anonymous sign-in comes first, and the code is then tried under that identity.
void TeamService::followByCode(const QString& code, TeamCallback<Team> done)
{
    BackendClient* client = reachableClient();
    if (!client) {
        // Signing in would not help where there is no server to sign in to.
        done(textOnly(cloudaccess::serverSetUp() ? texts().acctErrLoginToFollow() : texts().acctNoCloudServer()));
        return;
    }
    if (uid()) {
        // A sign-in that lost the account tries no code: the guess would count against the
        // account's attempts although it could join nothing.
        if (!SessionService::isActive()) {
            done(textOnly(SessionService::takenOverText()));
            return;
        }
        follow(client, code, std::move(done));
        return;
    }
    client->signInAnonymously([code, done](CloudResult<CloudUser> r) {
        BackendClient* again = reachableClient();
        if (!r.ok() || !again) {
            // This branch is also reached after a good sign-in when the client has gone meanwhile,
            // so the error is attached only if there is one.
            done(TeamException{texts().acctErrGuestSignIn(), r.ok() ? std::nullopt : std::optional(r.error())});
            return;
        }
        follow(again, code, done);
    });
}

// The local id goes along as p_local_ref, the link between the two sides: ownedOnlineTeam() finds
// the online team by its local_ref.
void TeamService::shareTeam(const QString& localTeamId, const QString& name, TeamCallback<Team> done)
{
    BackendClient* client = reachableClient();
    if (!client || !uid()) {
        done(textOnly(texts().acctErrLoginToShare()));
        return;
    }
    client->rpc(QStringLiteral("share_team"),
                QJsonObject{{QStringLiteral("p_name"), name}, {QStringLiteral("p_local_ref"), localTeamId}},
                [done](CloudResult<QJsonValue> r) {
                    if (!r.ok()) {
                        // The server's own words for a full account are not the user's language.
                        if (isQuotaRefusal(r.error(), {QLatin1String("shared_teams")})) {
                            done(TeamException{texts().acctErrShareTeamsFull(), r.error()});
                            return;
                        }
                        // Refusals other than the full number of shared teams end up here, where a
                        // lost sign-in or a missing answer still gets its own text.
                        done(refusal(r.error(), [](const QString& message) { return texts().acctErrShareFailed(message); }));
                        return;
                    }
                    // Takes the team from either reply shape, a row or a list of rows.
                    const auto row = firstRow(r.value());
                    if (!row.ok())
                        done(row.error());
                    else
                        done(Team::fromMap(row.value()));
                });
}

// --- members ------------------------------------------------------------------------------

namespace {

// Sends an absent value as an explicit null. Leaving the parameter out would call the procedure
// with a different set of named arguments.
QJsonValue textOrNull(const std::optional<QString>& value)
{
    return value ? QJsonValue(*value) : QJsonValue(QJsonValue::Null);
}

} // namespace

// Unlike setMemberPlayer() this sends no user id, so the server has just the caller's sign-in to
// tell whose suggestion it is.
void TeamService::suggestMemberPlayer(const QString& onlineTeamId, const std::optional<QString>& playerId,
                                      TeamCallback<CloudDone> done)
{
    callMemberProcedure(QStringLiteral("suggest_member_player"),
                        {{QStringLiteral("p_team"), onlineTeamId}, {QStringLiteral("p_player"), textOrNull(playerId)}},
                        std::move(done));
}

// Names the member explicitly, so it can act on someone other than the caller. An empty `playerId`
// travels as null.
void TeamService::setMemberPlayer(const QString& onlineTeamId, const QString& userId,
                                  const std::optional<QString>& playerId, TeamCallback<CloudDone> done)
{
    callMemberProcedure(QStringLiteral("set_member_player"),
                        {{QStringLiteral("p_team"), onlineTeamId}, {QStringLiteral("p_user"), userId},
                         {QStringLiteral("p_player"), textOrNull(playerId)}},
                        std::move(done));
}

// An empty optional is sent as null, whereas an empty string would be sent as it is; pass
// std::nullopt to say "no component".
void TeamService::linkMember(const QString& onlineTeamId, const QString& userId,
                             const std::optional<QString>& component, TeamCallback<CloudDone> done)
{
    callMemberProcedure(QStringLiteral("link_member"),
                        {{QStringLiteral("p_team"), onlineTeamId}, {QStringLiteral("p_user"), userId},
                         {QStringLiteral("p_component"), textOrNull(component)}},
                        std::move(done));
}

// The role is sent as given, without a check on this side, so a role the server does not accept
// shows up as an error in `done`.
void TeamService::setMemberRole(const QString& onlineTeamId, const QString& userId, const QString& role,
                                TeamCallback<CloudDone> done)
{
    callMemberProcedure(QStringLiteral("set_member_role"),
                        {{QStringLiteral("p_team"), onlineTeamId}, {QStringLiteral("p_user"), userId},
                         {QStringLiteral("p_role"), role}},
                        std::move(done));
}

// Keys missing from `perms` are missing from the request too. To switch a permission off, put it
// in the map as false.
void TeamService::setMemberPermissions(const QString& onlineTeamId, const QString& userId,
                                       const TeamPermissions& perms, TeamCallback<CloudDone> done)
{
    callMemberProcedure(QStringLiteral("set_member_permissions"),
                        {{QStringLiteral("p_team"), onlineTeamId}, {QStringLiteral("p_user"), userId},
                         {QStringLiteral("p_perms"), permissionsJson(perms)}},
                        std::move(done));
}

// For athletes an absent key is not the same as false: groupCan() falls back to defaultFor(),
// which allows see_video among others. Switching that off takes an explicit false.
void TeamService::setGroupPermissions(const QString& onlineTeamId, const QString& group, const TeamPermissions& perms,
                                      TeamCallback<CloudDone> done)
{
    callMemberProcedure(QStringLiteral("set_group_permissions"),
                        {{QStringLiteral("p_team"), onlineTeamId}, {QStringLiteral("p_group"), group},
                         {QStringLiteral("p_perms"), permissionsJson(perms)}},
                        std::move(done));
}

// Serves both directions: `blocked` false asks for the block to be lifted.
void TeamService::blockMember(const QString& onlineTeamId, const QString& userId, bool blocked,
                              TeamCallback<CloudDone> done)
{
    callMemberProcedure(QStringLiteral("block_member"),
                        {{QStringLiteral("p_team"), onlineTeamId}, {QStringLiteral("p_user"), userId},
                         {QStringLiteral("p_blocked"), blocked}},
                        std::move(done));
}

// Like the member calls above, it gives no failureText, so a refusal reads as the general
// operation-failed text with the server's message.
void TeamService::demoteToFollower(const QString& onlineTeamId, const QString& userId, TeamCallback<CloudDone> done)
{
    callMemberProcedure(QStringLiteral("demote_to_follower"),
                        {{QStringLiteral("p_team"), onlineTeamId}, {QStringLiteral("p_user"), userId}}, std::move(done));
}

namespace {

// A procedure that answers the team's join code; a failure reads as `failureText` makes it.
void askCode(const QString& procedure, const QString& onlineTeamId, std::function<QString(const QString&)> failureText,
             TeamCallback<QString> done)
{
    BackendClient* client = reachableClient();
    if (!client) {
        done(textOnly(texts().acctErrBackendUnavailable()));
        return;
    }
    client->rpc(procedure, QJsonObject{{QStringLiteral("p_team"), onlineTeamId}},
                [failureText, done](CloudResult<QJsonValue> r) {
                    if (!r.ok()) {
                        done(refusal(r.error(), failureText));
                        return;
                    }
                    // An empty string is refused along with other types, so a caller that gets a
                    // value can show it as a code without testing it again.
                    if (!r.value().isString() || r.value().toString().isEmpty()) {
                        done(textOnly(texts().acctErrUnexpectedReply()));
                        return;
                    }
                    done(r.value().toString());
                });
}

} // namespace

// The answer carries the code, so no joinCode() call is needed afterwards.
void TeamService::regenerateCode(const QString& onlineTeamId, TeamCallback<QString> done)
{
    askCode(QStringLiteral("regenerate_join_code"), onlineTeamId,
            [](const QString& message) { return texts().acctErrRegenFailed(message); }, std::move(done));
}

// The server's message is passed on unchanged, but refusal() still puts its own text first for a
// lost sign-in or a request without an answer.
void TeamService::joinCode(const QString& onlineTeamId, TeamCallback<QString> done)
{
    askCode(QStringLiteral("team_join_code"), onlineTeamId, [](const QString& message) { return message; },
            std::move(done));
}

// Both keys are needed: team_id alone would address the rows of the whole team. The first pair
// also names the column that deleteRows() selects when it checks whether the row is still there.
void TeamService::removeMember(const QString& onlineTeamId, const QString& userId, TeamCallback<CloudDone> done)
{
    deleteRows(QStringLiteral("team_members"),
               {{QStringLiteral("team_id"), onlineTeamId}, {QStringLiteral("user_id"), userId}},
               [](const QString& message) { return texts().acctErrRemoveFailed(message); }, std::move(done));
}

// The early return decides what a missing client means: done here, where callMemberProcedure()
// would answer that the backend is unavailable.
void TeamService::acceptRosterInvite(const QString& onlineTeamId, TeamCallback<CloudDone> done)
{
    if (!reachableClient()) {
        done(CloudDone{});
        return;
    }
    callMemberProcedure(QStringLiteral("accept_roster_invite"), {{QStringLiteral("p_team"), onlineTeamId}},
                        std::move(done), [](const QString& message) { return texts().acctErrAcceptFailed(message); });
}

// Treats a missing client as acceptRosterInvite() does, and differs from it in the procedure and
// the failure text.
void TeamService::declineRosterInvite(const QString& onlineTeamId, TeamCallback<CloudDone> done)
{
    if (!reachableClient()) {
        done(CloudDone{});
        return;
    }
    callMemberProcedure(QStringLiteral("decline_roster_invite"), {{QStringLiteral("p_team"), onlineTeamId}},
                        std::move(done), [](const QString& message) { return texts().acctErrRejectFailed(message); });
}

// The same delete as removeMember(), aimed at the caller's own row and with its own failure text.
// With nobody signed in there is no such row to name, so it ends as done.
void TeamService::leaveTeam(const QString& onlineTeamId, TeamCallback<CloudDone> done)
{
    const auto me = uid();
    if (!me) {
        done(CloudDone{});
        return;
    }
    deleteRows(QStringLiteral("team_members"), {{QStringLiteral("team_id"), onlineTeamId}, {QStringLiteral("user_id"), *me}},
               [](const QString& message) { return texts().acctErrLeaveFailed(message); }, std::move(done));
}

// Deletes the row in "teams" and no other; this code does not touch the membership rows. As with
// the other deletes, a team that is still there afterwards is reported as not allowed.
void TeamService::deleteTeam(const QString& onlineTeamId, TeamCallback<CloudDone> done)
{
    deleteRows(QStringLiteral("teams"), {{QStringLiteral("id"), onlineTeamId}},
               [](const QString& message) { return texts().acctDeleteFailedWithMessage(message); }, std::move(done));
}
