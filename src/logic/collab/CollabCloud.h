#pragma once

#include "core/Json.h"
#include "logic/collab/CollabResult.h"

#include <QString>
#include <functional>
#include <optional>

class BackendClient;

// The few account and shared-team questions collaboration asks the cloud, kept in
// one place. Every question answers on the user-interface thread and never fails:
// without a client, a user or an answer it says "no" (nothing, false).
namespace collab_cloud {

struct OwnedTeam {
    QString onlineId;
    QString name;
};

// The user of the current session (an anonymous sign-in counts), or nothing.
std::optional<QString> userId(BackendClient& client);

// The online team the signed-in user owns for a local team.
void ownedOnlineTeam(BackendClient& client, const QString& localTeamId,
    std::function<void(std::optional<OwnedTeam>)> done);

// Whether the server lists the signed-in user as an administrator.
void isAdmin(BackendClient& client, std::function<void(bool)> done);

// The role of the signed-in user's profile ("coach", "athlete", "guest", "admin").
void profileRole(BackendClient& client, std::function<void(std::optional<QString>)> done);

// The online id of another account's team, by its local id and owner.
void onlineIdOf(BackendClient& client, const QString& localTeamId, const QString& ownerId,
    std::function<void(std::optional<QString>)> done);

// Publishes a one-team document as the online team's shared data. Fails with the
// message for the user.
void pushSharedData(BackendClient& client, const QString& onlineTeamId, const Json& document,
    CollabCallback<CollabDone> done);

} // namespace collab_cloud
