#pragma once

#include "core/Json.h"
#include "logic/backup/BackupResult.h"
#include "logic/backup/BackupService.h"

#include "models/Match.h"
#include "models/MatchSummary.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <functional>
#include <vector>

// One import of a backup document into the local stores (BackupService's importer).
//
// The whole document is read and checked before the first write: a calendar event
// that cannot be read or a settings block of the wrong kind stops the import with
// nothing written, where it would otherwise leave teams and replaced matches behind.
// Matches that cannot be read, sheets and exercises that cannot be read, and items of
// protected (followed) teams are counted as skipped instead.
//
// The writes are one unit (RestoreJournal): the matches and every preference change
// become durable together, and an import cut off midway is completed or rolled back
// at the next start, never left half done.
class RestoreJournal;

class BackupImporter {
public:
    explicit BackupImporter(BackupService::ImportOptions options);
    BackupResult run(const Json& document);

private:
    struct Decoded;

    void decode(const Json& document, Decoded& d);
    void writeTeams(Decoded& d);
    void writeMatches(Decoded& d);
    void writeEvents(Decoded& d);
    void writeSheetsAndCatalog(Decoded& d);
    void writeSettings(Decoded& d);
    // Writes the staged matches and the staged preferences as one unit.
    void commit(RestoreJournal& journal);

    QString mapped(const std::optional<QString>& teamId) const;
    bool isProtected(const std::optional<QString>& teamId) const;
    bool isForeignItem(const std::optional<QString>& teamId) const;

    BackupService::ImportOptions options_;
    QSet<QString> protected_;
    QSet<QString> touched_;
    QHash<QString, QString> teamMap_;
    BackupResult result_;
    // The match write, run by commit inside the restore's transaction.
    bool matchWrite_ = false;
    std::vector<Match> toStore_;
    std::function<bool(const MatchSummary&)> replaces_;
};
