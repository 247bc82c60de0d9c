#pragma once

#include "core/Json.h"
#include "logic/backup/BackupResult.h"
#include "logic/persistence/WriteResult.h"

#include <QString>
#include <optional>

// One team of another account's document, as the follower and administrator copies
// take it: the cut of a backup document down to one team and its items, the same
// cut of the local data with its signature, and the import of such a cut.
class ForeignTeamLoader {
public:
    // The document's team object with that id with its matches, events and sheets
    // (only objects whose "teamId" is the team), "version" 7 when absent; nothing when
    // the document has no such team.
    static std::optional<Json> subsetFor(const Json& payload, const QString& teamId);
    // The local team with that id and its matches, events and sheets, in the stores' order.
    static Json localSubset(const QString& teamId);
    static QString localSubsetSignature(const QString& teamId);
    // Imports a cut as the copy of `teamId`: matches and events merged, read-only copies
    // writable, and nothing of the document outside that one team taken (no other team,
    // no item of another team or without a team, no matching by name, no settings).
    // Throws BackupImportError with nothing written when the document cannot be imported.
    static BackupResult importSubset(const Json& subset, const QString& teamId);
    // Puts the cut in place of the local copy of `teamId`, inside one trusted-write
    // scope: the copy's team and items go (without trash entries), the cut comes in, and
    // when the import fails the previous copy is put back. Nothing when it worked, else
    // why not (for the log).
    static std::optional<QString> replaceCopy(const Json& subset, const QString& teamId);
    // Removes the copy of `teamId` with its matches, events and sheets (no trash
    // entries) and then its guest record: the record goes only with the data, since a
    // copy left without it would pass for one of the user's own teams. The answer of
    // the last store write.
    static WriteResult removeCopy(const QString& teamId);
};
