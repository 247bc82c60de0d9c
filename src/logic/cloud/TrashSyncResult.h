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

    // Whether the run got as far as the entries, and so says something of the room
    // online (a run cut short by another going on or by no connection does not).
    bool reachedEntries() const { return completed || !keptLocal.isEmpty(); }
};
