/*
 * Looks up the session's account, its role and online teams, and publishes a team's shared data.
 * The questions first need a session user and, without one, call `done` before returning;
 * otherwise the answer comes from the query's callback. Query errors, missing rows and unusable
 * fields fold into the same "nothing" or false, so a caller cannot tell them apart. Only
 * publishing reports a failure with a message.
 */
#include "logic/collab/CollabCloud.h"

#include "core/Clock.h"
#include "core/DateTime.h"
#include "l10n/AppLocale.h"
#include "l10n/AppLocalizations.h"
#include "platform/cloud/BackendClient.h"

#include <QJsonDocument>

namespace collab_cloud {

std::optional<QString> userId(BackendClient& client)
{
    if (!client.isInitialized())
        return std::nullopt;
    const std::optional<CloudUser> user = client.sessionUser();
    // An empty id counts as no user, so the queries below never filter on an empty owner.
    if (!user || user->id.isEmpty())
        return std::nullopt;
    return user->id;
}

void ownedOnlineTeam(BackendClient& client, const QString& localTeamId,
    std::function<void(std::optional<OwnedTeam>)> done)
{
    const std::optional<QString> user = userId(client);
    if (!user) {
        done(std::nullopt);
        return;
    }
    client.from(QStringLiteral("teams"))
        .select(QStringLiteral("id,name"))
        .eq(QStringLiteral("owner_id"), *user)
        .eq(QStringLiteral("local_ref"), localTeamId)
        .fetchFirst([done](CloudResult<std::optional<QJsonObject>> result) {
            if (!result || !result.value()) {
                done(std::nullopt);
                return;
            }
            const QJsonObject& row = *result.value();
            const QString id = row.value(QStringLiteral("id")).toString();
            // A missing or non-text id reads as an empty string and is refused; the name gets no
            // such check and may be empty.
            if (id.isEmpty()) {
                done(std::nullopt);
                return;
            }
            done(OwnedTeam { id, row.value(QStringLiteral("name")).toString() });
        });
}

void isAdmin(BackendClient& client, std::function<void(bool)> done)
{
    if (!userId(client)) {
        done(false);
        return;
    }
    client.rpc(QStringLiteral("is_admin"), {}, [done](CloudResult<QJsonValue> result) {
        // Only a JSON true counts: an error, a null, the number 1 or the text "true" all give
        // false.
        done(result && result.value().isBool() && result.value().toBool());
    });
}

void profileRole(BackendClient& client, std::function<void(std::optional<QString>)> done)
{
    const std::optional<QString> user = userId(client);
    if (!user) {
        done(std::nullopt);
        return;
    }
    client.from(QStringLiteral("profiles"))
        .select(QStringLiteral("role"))
        .eq(QStringLiteral("id"), *user)
        .fetchFirst([done](CloudResult<std::optional<QJsonObject>> result) {
            if (!result || !result.value()) {
                done(std::nullopt);
                return;
            }
            const QJsonValue role = (*result.value()).value(QStringLiteral("role"));
            // The role is passed on as stored, without a check against known names; even an empty
            // text counts as an answer.
            done(role.isString() ? std::optional<QString>(role.toString()) : std::nullopt);
        });
}

// The session user only opens the way here; the search goes by `ownerId`, which may be another
// account.
void onlineIdOf(BackendClient& client, const QString& localTeamId, const QString& ownerId,
    std::function<void(std::optional<QString>)> done)
{
    if (!userId(client)) {
        done(std::nullopt);
        return;
    }
    client.from(QStringLiteral("teams"))
        .select(QStringLiteral("id"))
        .eq(QStringLiteral("local_ref"), localTeamId)
        .eq(QStringLiteral("owner_id"), ownerId)
        .fetchFirst([done](CloudResult<std::optional<QJsonObject>> result) {
            if (!result || !result.value()) {
                done(std::nullopt);
                return;
            }
            const QString id = (*result.value()).value(QStringLiteral("id")).toString();
            done(id.isEmpty() ? std::nullopt : std::optional<QString>(id));
        });
}

// Asks only for an initialized client, not for a user as the questions above do.
void pushSharedData(BackendClient& client, const QString& onlineTeamId, const Json& document,
    CollabCallback<CollabDone> done)
{
    const AppLocalizations& t = AppLocale::texts();
    if (!client.isInitialized()) {
        done(CollabResult<CollabDone>::failure(t.acctErrBackendUnavailable()));
        return;
    }
    // The document must be a JSON object: anything else turns into an empty object, and that is
    // what would be published.
    const QJsonObject data = QJsonDocument::fromJson(json::dump(document).toUtf8()).object();
    QJsonObject row;
    row.insert(QStringLiteral("team_id"), onlineTeamId);
    row.insert(QStringLiteral("data"), data);
    // Stamped in UTC by this device's clock, not by the server.
    row.insert(QStringLiteral("updated_at"), Clock::nowUtc().toIso());
    // `team_id` is the conflict column, so a second publish for the same team replaces the first
    // row's data instead of adding a row.
    client.from(QStringLiteral("team_shared_data"))
        .upsert(QJsonArray { row }, QStringLiteral("team_id"), [done](CloudResult<QJsonArray> result) {
            if (result) {
                done(CollabDone {});
                return;
            }
            // The texts are asked for again instead of capturing `t`, since the answer arrives
            // after this function has returned.
            done(CollabResult<CollabDone>::failure(
                AppLocale::texts().acctErrPublishFailed(result.error().message)));
        });
}

} // namespace collab_cloud
