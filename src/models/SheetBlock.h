#pragma once

#include "core/Json.h"
#include "models/SheetExercise.h"

#include <QList>
#include <QString>
#include <optional>

// A block of a training sheet: a phase word, a custom name of the user's, or no phase.
struct SheetBlock {
    std::optional<QString> phase;
    QList<SheetExercise> exercises;

    static SheetBlock fromJson(const Json& obj); // throws JsonFormatError
    Json toJson() const;

    bool operator==(const SheetBlock&) const = default;
};
