#pragma once

#include "logic/cloud/TrashSyncResult.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <functional>

// When and for whom the trash follows the account: a signed-in (not anonymous)
// account, on the device that holds the account's session, outside a guided tour's
// demo data, and only when the local data belong to that account (their recorded
// owner is the signed-in user). The trash screen and the automatic sync pass start
// it through here.
class CloudTrash : public QObject {
    Q_OBJECT
public:
    // The preference naming the account the local data belong to.
    static constexpr const char* kOwnerKey = "cloud_sync_owner_v1";

    static bool mayRun();
    // Runs the trash sync when it may; `done` gets what it did (not completed when it
    // did not run).
    static void syncNow(std::function<void(TrashSyncResult)> done);
    // The same, for screens that await it.
    static QCoro::Task<TrashSyncResult> syncNowTask();

Q_SIGNALS:
    void finished();
};
