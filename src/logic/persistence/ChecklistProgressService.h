#pragma once

#include "core/Json.h"
#include "logic/persistence/WriteResult.h"

#include <QSet>
#include <QString>
#include <QStringList>
#include <optional>

// Which exercises of a sheet the user ticked on the checklist, kept for 30 days after
// the last change. Progress is tied to the exercise names at the time of saving: a
// sheet whose exercises changed loses it. Never guarded.
class ChecklistProgressService {
public:
    static constexpr qint64 kKeepSeconds = 30LL * 24 * 3600;

    // The ticked positions, or nothing when there is no progress for exactly these names.
    static std::optional<QSet<int>> load(const QString& sheetId, const QStringList& names);
    // An empty set removes the sheet's progress.
    static WriteResult save(const QString& sheetId, const QStringList& names, const QSet<int>& checked);
    static WriteResult clear(const QString& sheetId);

    // The whole progress object without expired or malformed entries (backup builder).
    static Json loadRaw();
    // Writes a whole progress object; an empty one removes the key (backup import, wipe).
    static WriteResult writeRaw(const Json& progress);
};
