#include "logic/collab/TeamContextService.h"

#include "core/Clock.h"
#include "logic/collab/CollabCloud.h"
#include "logic/persistence/GuestTeamsService.h"
#include "logic/persistence/TeamsService.h"
#include "platform/cloud/BackendClient.h"

#include <QHash>
#include <QPointer>

namespace {

struct Caches {
    QHash<QString, collab_cloud::OwnedTeam> owned;
    QHash<QString, qint64> notShared; // local team id -> when the lookup found nothing (µs)
    QHash<QString, QString> adminOnline; // administered copy's local id -> online id
};

Caches& caches()
{
    static Caches instance;
    return instance;
}

using Done = std::function<void(std::optional<ActiveTeamContext>)>;

void resolveAdministered(BackendClient& client, const GuestTeam& copy, Done done)
{
    collab_cloud::isAdmin(client, [guard = QPointer<BackendClient>(&client), copy, done](bool admin) {
        if (!admin || !guard) {
            done(std::nullopt);
            return;
        }
        const auto answer = [copy, done](const std::optional<QString>& onlineId) {
            if (!onlineId || onlineId->isEmpty()) {
                done(std::nullopt);
                return;
            }
            done(ActiveTeamContext { *onlineId, copy.teamId, copy.name, false, true });
        };
        if (!copy.onlineTeamId.isEmpty()) {
            answer(copy.onlineTeamId);
            return;
        }
        if (const auto cached = caches().adminOnline.constFind(copy.teamId); cached != caches().adminOnline.cend()) {
            answer(*cached);
            return;
        }
        collab_cloud::onlineIdOf(*guard, copy.teamId, copy.ownerId, [copy, answer](std::optional<QString> id) {
            if (id)
                caches().adminOnline.insert(copy.teamId, *id);
            answer(id);
        });
    });
}

void resolveFollowed(BackendClient& client, const GuestTeam& copy, Done done)
{
    if (copy.onlineTeamId.isEmpty()) {
        done(std::nullopt);
        return;
    }
    collab_cloud::profileRole(client, [guard = QPointer<BackendClient>(&client), copy, done](std::optional<QString> role) {
        const bool canChat = role && (*role == QLatin1String("coach") || *role == QLatin1String("athlete"));
        if (canChat) {
            done(ActiveTeamContext { copy.onlineTeamId, copy.teamId, copy.name, false, false });
            return;
        }
        if (!guard) {
            done(std::nullopt);
            return;
        }
        collab_cloud::isAdmin(*guard, [copy, done](bool admin) {
            if (!admin) {
                done(std::nullopt);
                return;
            }
            done(ActiveTeamContext { copy.onlineTeamId, copy.teamId, copy.name, false, true });
        });
    });
}

void resolveOwn(BackendClient& client, const QString& activeId, Done done)
{
    if (!collab_cloud::userId(client)) {
        done(std::nullopt);
        return;
    }
    const auto context = [activeId](const collab_cloud::OwnedTeam& team) {
        return ActiveTeamContext { team.onlineId, activeId, team.name, true, false };
    };
    if (const auto owned = caches().owned.constFind(activeId); owned != caches().owned.cend()) {
        done(context(*owned));
        return;
    }
    if (const auto since = caches().notShared.constFind(activeId);
        since != caches().notShared.cend() && Clock::nowMicros() - *since < TeamContextService::kNotSharedMicros) {
        done(std::nullopt);
        return;
    }
    collab_cloud::ownedOnlineTeam(client, activeId, [activeId, context, done](std::optional<collab_cloud::OwnedTeam> team) {
        if (!team) {
            caches().notShared.insert(activeId, Clock::nowMicros());
            done(std::nullopt);
            return;
        }
        caches().notShared.remove(activeId);
        caches().owned.insert(activeId, *team);
        done(context(*team));
    });
}

} // namespace

void TeamContextService::resolve(Done done)
{
    resolve(BackendClient::current(), std::move(done));
}

void TeamContextService::resolve(BackendClient& client, Done done)
{
    const std::optional<QString> activeId = TeamsService::activeId();
    if (!activeId || activeId->isEmpty()) {
        done(std::nullopt);
        return;
    }
    const std::optional<GuestTeam> copy = GuestTeamsService::get(*activeId);
    if (!copy) {
        resolveOwn(client, *activeId, std::move(done));
        return;
    }
    if (copy->mode == GuestMode::admin)
        resolveAdministered(client, *copy, std::move(done));
    else
        resolveFollowed(client, *copy, std::move(done));
}

void TeamContextService::forgetOwned()
{
    caches().owned.clear();
    caches().notShared.clear();
    caches().adminOnline.clear();
}

void TeamContextService::forgetTeam(const QString& localTeamId)
{
    caches().owned.remove(localTeamId);
    caches().notShared.remove(localTeamId);
    caches().adminOnline.remove(localTeamId);
}
