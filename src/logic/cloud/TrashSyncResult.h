#pragma once

#include "models/TrashEntry.h"

#include <QList>

// What one trash sync did.
struct TrashSyncResult {
    // Every step ran to its end; a refusal for lack of room does not stop a run.
    bool completed = false;
    // Entries the online trash had no room for (the account's trash quota): they stay
    // on this device only, unsynced, and the next sync offers them again.
    QList<TrashEntry> keptLocal;
};
