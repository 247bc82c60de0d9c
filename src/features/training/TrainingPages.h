#pragma once

#include "logic/exports/ExportPicture.h"
#include "models/TrainingSheet.h"
#include "platform/FileDialogs.h"

#include <QString>
#include <functional>
#include <memory>
#include <optional>

class QWidget;

// The pages the training sheets screen opens over itself. A page the application
// does not have leaves its entry out of the screen.
struct TrainingPages {
    // The sheet editor: the sheet to edit (none for a new one), its type, and for a
    // new individual programme its player's id and name. The editor runs `saved`
    // when it stored the sheet and closed.
    std::function<QWidget*(const std::optional<TrainingSheet>& existing, SheetType type,
        const std::optional<QString>& playerId, const std::optional<QString>& playerName,
        std::function<void()> saved)>
        editor;
    // The guided session player, starting at an exercise (counted across all blocks).
    std::function<QWidget*(const TrainingSheet& sheet, int startIndex)> player;
    std::function<QWidget*(const TrainingSheet& sheet)> checklist;
    std::function<QWidget*()> catalog;
    // The sheet as a PDF offered through the save dialog, with the name of an
    // individual programme's player.
    std::function<FileSaveOutcome(QWidget* over, const TrainingSheet& sheet, const std::optional<QString>& playerName)>
        exportPdf;
    // The sheet drawn for the image preview.
    std::function<std::shared_ptr<const ExportPicture>(const TrainingSheet& sheet, const std::optional<QString>& playerName)>
        sheetPicture;
};
