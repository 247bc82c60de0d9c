#pragma once

#include "core/Json.h"
#include "logic/persistence/WriteResult.h"
#include "models/TrashEntry.h"

#include <QString>
#include <functional>
#include <optional>
#include <vector>

// The local side of the cloud copy of the trash: the form in which an entry is sent
// to the backend, and the queue (`trash_exits_v1`) of exit records, one for every item
// that leaves the local trash, which the trash sync sends and then acknowledges.
//
// An exit record never carries the item itself: leaving the trash must not be the
// moment a never-sent item's data reach the backend. While nobody is signed in the
// queue keeps only its newest records, so it cannot grow without bound.
class TrashExits {
public:
    static const QString kKey;
    static constexpr int kMaxWhileSignedOut = 500;

    // Exit reasons.
    static const QString kDeleted;
    static const QString kRestored;
    static const QString kExpired;
    static const QString kEmptied;

    // {"local_id", "kind", "title", "item_date" (only when set), "matches", "events",
    // "sheets", "deleted_at" (milliseconds)}.
    static Json serverItem(const TrashEntry& entry);

    // The record queued when `entry` leaves the trash for `reason`: {"local_id",
    // "reason"}; none for an entry never sent that is restored or has no stored payload.
    static std::optional<Json> exitRecord(const TrashEntry& entry, const QString& reason, bool payloadStored);

    // Appends the entry's exit record, if it has one. Failures are logged, never thrown.
    static WriteResult queue(const TrashEntry& entry, const QString& reason, bool payloadStored);

    static std::vector<Json> pending(); // the queued records, in queue order
    static bool isQueued(const QString& localId);
    // Removes every record whose "local_id" is `localId`; the key goes with the last one.
    static WriteResult acknowledge(const QString& localId);
    static WriteResult clear();

    // "Is an account signed in?" The cloud account installs its answer; without one,
    // nobody is.
    static void setSignedInCheck(std::function<bool()> check);
    static bool signedIn();
};
