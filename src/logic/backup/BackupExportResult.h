#pragma once

#include "logic/backup/BackupPreview.h"

#include <QString>
#include <QStringList>
#include <optional>

// What became of a backup export.
struct BackupExportResult {
    bool saved = false;
    QString path;  // where the file went, when saved
    // The written bytes read back; nothing when they could not be read again.
    std::optional<BackupPreview> preview;
    // Guest teams a whole-data backup left out; empty for one team or when nothing was saved.
    QStringList guestTeamsLeftOut;
};
