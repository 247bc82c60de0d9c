#pragma once

#include "logic/persistence/WriteResult.h"
#include "models/ExerciseCatalogItem.h"
#include "models/TrainingSheet.h"

#include <QList>
#include <QString>
#include <optional>

// The training sheets of all teams and the exercise catalog shared by all teams, each
// a JSON list under its own key, plus the sheet list's sort mode.
//
// Unreadable entries are kept and written back after the readable ones, as in the
// team and calendar stores, and a partly read list blocks the cloud upload: losing a
// sheet to one bad field, and then spreading that loss to the backup, is not an option.
// Sheet and catalog writes are refused in demo mode and while the active team is a
// followed copy; the sort mode and clearing only in demo mode.
class TrainingSheetService {
public:
    struct [[nodiscard]] MergeOutcome {
        WriteResult result = WriteResult::saved;
        int count = 0; // records given (updated and added alike)
    };

    static QList<TrainingSheet> loadSheets();
    // The stored sheet list or catalog cannot be read at all, so none of it is shown.
    static bool storedSheetsUnreadable();
    static bool storedCatalogUnreadable();
    static QList<TrainingSheet> loadSheetsOfActiveTeam();
    // A sheet without team joins the active team; one without id gets a new one.
    static WriteResult addOrUpdateSheet(const TrainingSheet& sheet);
    static WriteResult deleteSheet(const QString& id);
    static MergeOutcome mergeSheets(const QList<TrainingSheet>& sheets);
    // The active team's sheets become `sheets` (in that order), followed by the others.
    static WriteResult replaceSheetsOfActiveTeam(const QList<TrainingSheet>& sheets);

    static QList<ExerciseCatalogItem> loadCatalog();
    static WriteResult addOrUpdateCatalogItem(const ExerciseCatalogItem& item);
    static WriteResult deleteCatalogItem(const QString& id);
    static MergeOutcome mergeCatalog(const QList<ExerciseCatalogItem>& items);

    static std::optional<QString> loadSortMode();
    static WriteResult saveSortMode(const QString& mode);

    // Removes both lists and their set-aside copies.
    static WriteResult clear();

    // Whole-list writers (team link migration, team deletion).
    static WriteResult saveSheets(const QList<TrainingSheet>& sheets);
    static WriteResult saveCatalog(const QList<ExerciseCatalogItem>& items);

    static bool sheetsPartial();
    static bool catalogPartial();
};
