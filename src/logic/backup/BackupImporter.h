#pragma once

#include "core/Json.h"
#include "logic/backup/BackupResult.h"
#include "logic/backup/BackupService.h"

#include <QHash>
#include <QSet>
#include <QString>

// One import of a backup document into the local stores (BackupService's importer).
//
// The whole document is read and checked before the first write: a calendar event
// that cannot be read or a settings block of the wrong kind stops the import with
// nothing written, where it would otherwise leave teams and replaced matches behind.
// Matches that cannot be read, sheets and exercises that cannot be read, and items of
// protected (followed) teams are counted as skipped instead.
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

    QString mapped(const std::optional<QString>& teamId) const;
    bool isProtected(const std::optional<QString>& teamId) const;
    bool isForeignItem(const std::optional<QString>& teamId) const;

    BackupService::ImportOptions options_;
    QSet<QString> protected_;
    QSet<QString> touched_;
    QHash<QString, QString> teamMap_;
    BackupResult result_;
};
