#pragma once

#include "models/TrainingSheet.h"

#include <QString>
#include <functional>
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
};
