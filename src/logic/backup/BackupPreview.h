#pragma once

#include "core/Json.h"
#include "logic/backup/BackupFileReader.h"

#include <QStringList>
#include <memory>

// What a backup document holds, counted before anything is imported. The counts are
// the raw numbers of entries; the import may take fewer.
struct BackupPreview {
    int matchCount = 0;
    int eventCount = 0;
    QStringList teamNames;  // display names in document order
    int sheetCount = 0;
    int exerciseCount = 0;
    Json data;  // the decoded document: an object, or an array of matches (older backups)
    // A document read from a file holds its matches there, not in `data`: they are
    // read again, one at a time, when it is imported.
    std::shared_ptr<const BackupMatchSource> matchSource;

    bool hasTeams() const { return !teamNames.isEmpty(); }
    // The counts and names without the document, which may be hundreds of megabytes.
    BackupPreview counts() const
    {
        return BackupPreview{matchCount, eventCount, teamNames, sheetCount, exerciseCount, Json(), nullptr};
    }
};
