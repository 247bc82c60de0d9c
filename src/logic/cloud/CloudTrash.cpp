/*
 * Puts the account's trash sync behind one check and offers it both as a callback and as a
 * coroutine. The check looks at the session user, demo mode, the device session and the recorded
 * owner. It runs inside the callback handed to TrashSyncService, which gets no remote when the
 * check fails.
 */
#include "logic/cloud/CloudTrash.h"

#include "logic/cloud/SessionService.h"
#include "logic/cloud/TrashSync.h"
#include "logic/persistence/DemoMode.h"
#include "platform/PreferenceStore.h"

#include <QCoro/QCoroSignal>
#include <memory>

bool CloudTrash::mayRun()
{
    BackendClient& client = BackendClient::current();
    const auto user = client.isInitialized() ? client.signedInUser() : std::nullopt;
    if (!user || DemoMode::active() || !SessionService::isActive())
        return false;
    return Preferences::store().getString(QString::fromLatin1(kOwnerKey)) == user->id;
}

void CloudTrash::syncNow(std::function<void(TrashSyncResult)> done)
{
    // Asked again when a run that waited for another starts.
    TrashSyncService::sync([]() -> std::optional<TrashRemote> {
        if (!mayRun())
            return std::nullopt;
        BackendClient& client = BackendClient::current();
        return TrashRemote(client, client.signedInUser()->id);
    }, std::move(done));
}

QCoro::Task<TrashSyncResult> CloudTrash::syncNowTask()
{
    // The answer may come before anybody waits for it: it is kept as well as signalled.
    auto relay = std::make_shared<CloudTrash>();
    auto answer = std::make_shared<std::optional<TrashSyncResult>>();
    syncNow([relay, answer](TrashSyncResult result) {
        *answer = std::move(result);
        Q_EMIT relay->finished();
    });
    // When the callback has already run inside syncNow, the signal went out before this coroutine
    // listened, and waiting for it would never end.
    if (!*answer)
        co_await qCoro(relay.get(), &CloudTrash::finished);
    co_return answer->value_or(TrashSyncResult{});
}
