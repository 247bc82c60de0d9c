/*
 * Finds the online team behind the active local team and the role in which the user sees it.
 * resolve picks one of three paths: a team without a guest copy is treated as the user's own, a
 * copy in admin mode as administered, and other copies as followed. A path answers at once when a
 * check fails or a cache suffices, and otherwise after asking the profile or team services. The
 * caches serve the own and administered paths; forgetOwned and forgetTeam empty them and then
 * announce it.
 */
#include "logic/collab/TeamContextService.h"

#include "core/Clock.h"
#include "logic/cloud/CloudAccess.h"
#include "logic/collab/TeamContextChanges.h"
#include "logic/cloud/ProfileService.h"
#include "logic/cloud/SharedTeamService.h"
#include "logic/persistence/GuestTeamsService.h"
#include "logic/persistence/TeamsService.h"
#include "platform/cloud/BackendClient.h"

#include <QHash>

namespace {

// The name is the one found at lookup, and stays so until the entry is forgotten.
struct OwnedTeam {
    QString onlineId;
    QString name;
};

// All three are keyed by the local team id. resolveOwn looks in owned before notShared, so an
// owned entry wins.
struct Caches {
    QHash<QString, OwnedTeam> owned;
    QHash<QString, qint64> notShared; // local team id -> when the lookup found nothing (µs)
    QHash<QString, QString> adminOnline; // administered copy's local id -> online id
};

// Nothing locks the contents, so access must stay on one thread.
Caches& caches()
{
    static Caches instance;
    return instance;
}

using Done = std::function<void(std::optional<ActiveTeamContext>)>;

// The online id of another account's team, by its local id and owner: what an
// administrator's copy made before the copies kept it needs.
void onlineIdOf(const QString& localTeamId, const QString& ownerId, std::function<void(std::optional<QString>)> done)
{
    BackendClient* client = cloudaccess::client();
    if (!client || !cloudaccess::userId()) {
        done(std::nullopt);
        return;
    }
    client->from(QStringLiteral("teams"))
        .select(QStringLiteral("id"))
        .eq(QStringLiteral("local_ref"), localTeamId)
        .eq(QStringLiteral("owner_id"), ownerId)
        .fetchFirst([done](CloudResult<std::optional<QJsonObject>> result) {
            if (!result || !result.value()) {
                done(std::nullopt);
                return;
            }
            const QString id = (*result.value()).value(QStringLiteral("id")).toString();
            // An empty id is treated as not found.
            done(id.isEmpty() ? std::nullopt : std::optional<QString>(id));
        });
}

void resolveAdministered(const GuestTeam& copy, Done done)
{
    // The admin check comes before the cache is read, so a cached id alone never yields a context.
    ProfileService::isAdmin([copy, done](bool admin) {
        if (!admin) {
            done(std::nullopt);
            return;
        }
        const auto answer = [copy, done](const std::optional<QString>& onlineId) {
            if (!onlineId || onlineId->isEmpty()) {
                done(std::nullopt);
                return;
            }
            // The two flags tell the roles apart: false, true for an administrator; true, false
            // for the user's own team; false, false for a coach or athlete.
            done(ActiveTeamContext { *onlineId, copy.teamId, copy.name, false, true });
        };
        // An id kept in the copy itself wins; the cache and the server query serve only copies
        // without one.
        if (!copy.onlineTeamId.isEmpty()) {
            answer(copy.onlineTeamId);
            return;
        }
        if (const auto cached = caches().adminOnline.constFind(copy.teamId); cached != caches().adminOnline.cend()) {
            answer(*cached);
            return;
        }
        onlineIdOf(copy.teamId, copy.ownerId, [copy, answer](std::optional<QString> id) {
            // Only a found id is cached, so a failed lookup is tried again next time.
            if (id)
                caches().adminOnline.insert(copy.teamId, *id);
            answer(id);
        });
    });
}

void resolveFollowed(const GuestTeam& copy, Done done)
{
    // A followed copy without an online id is not looked up on the server.
    if (copy.onlineTeamId.isEmpty()) {
        done(std::nullopt);
        return;
    }
    ProfileService::getMyProfile([copy, done](ProfileResult<std::optional<Profile>> read) {
        // Any other role, and also a profile that could not be read, leads on to the admin check
        // below.
        const bool canChat = read.ok() && read.value() && (read.value()->role == QStringLiteral("coach")
                                 || read.value()->role == QStringLiteral("athlete"));
        if (canChat) {
            done(ActiveTeamContext { copy.onlineTeamId, copy.teamId, copy.name, false, false });
            return;
        }
        ProfileService::isAdmin([copy, done](bool admin) {
            if (!admin) {
                done(std::nullopt);
                return;
            }
            done(ActiveTeamContext { copy.onlineTeamId, copy.teamId, copy.name, false, true });
        });
    });
}

void resolveOwn(const QString& activeId, Done done)
{
    if (!TeamService::uid()) {
        done(std::nullopt);
        return;
    }
    const auto context = [activeId](const OwnedTeam& team) {
        return ActiveTeamContext { team.onlineId, activeId, team.name, true, false };
    };
    if (const auto owned = caches().owned.constFind(activeId); owned != caches().owned.cend()) {
        done(context(*owned));
        return;
    }
    // With an answer 299 seconds old nothing is asked; at 300 seconds the server is asked again.
    if (const auto since = caches().notShared.constFind(activeId);
        since != caches().notShared.cend() && Clock::nowMicros() - *since < TeamContextService::kNotSharedMicros) {
        done(std::nullopt);
        return;
    }
    TeamService::ownedOnlineTeam(activeId, [activeId, context, done](TeamResult<std::optional<Team>> found) {
        // A failed lookup is remembered just like a team that was not found, so it too is not
        // repeated until the interval is over or the entry is forgotten.
        if (!found.ok() || !found.value() || found.value()->id.isEmpty()) {
            caches().notShared.insert(activeId, Clock::nowMicros());
            done(std::nullopt);
            return;
        }
        const OwnedTeam team { found.value()->id, found.value()->name };
        caches().notShared.remove(activeId);
        caches().owned.insert(activeId, team);
        done(context(team));
    });
}

} // namespace

void TeamContextService::resolve(Done done)
{
    const std::optional<QString> activeId = TeamsService::activeId();
    if (!activeId || activeId->isEmpty()) {
        done(std::nullopt);
        return;
    }
    // Whether a guest copy exists decides between the user's own team and someone else's.
    const std::optional<GuestTeam> copy = GuestTeamsService::get(*activeId);
    if (!copy) {
        resolveOwn(*activeId, std::move(done));
        return;
    }
    if (copy->mode == GuestMode::admin)
        resolveAdministered(*copy, std::move(done));
    else
        resolveFollowed(*copy, std::move(done));
}

void TeamContextService::forgetOwned()
{
    // Cleared before the signal, because a directly connected listener may call resolve at once
    // and would otherwise get the old entries.
    caches().owned.clear();
    caches().notShared.clear();
    caches().adminOnline.clear();
    Q_EMIT TeamContextChanges::instance().forgotten();
}

void TeamContextService::forgetTeam(const QString& localTeamId)
{
    caches().owned.remove(localTeamId);
    caches().notShared.remove(localTeamId);
    caches().adminOnline.remove(localTeamId);
    // The signal carries no team id, so listeners cannot tell which team was dropped.
    Q_EMIT TeamContextChanges::instance().forgotten();
}
