#pragma once

#include "logic/backup/BackupPreview.h"

#include <QString>
#include <QStringList>
#include <optional>

// What became of a backup export.
struct BackupExportResult {
    bool saved = false;
    QString path;  // where the file went, when saved
    // What the written file holds, counted as a preview counts it (without the
    // document, which may be gigabytes).
    std::optional<BackupPreview> preview;
    // Guest teams a whole-data backup left out; empty for one team or when nothing was saved.
    QStringList guestTeamsLeftOut;
};
