#pragma once

#include "core/Json.h"

#include <QString>
#include <QStringList>
#include <optional>

// One exercise of a training sheet's block.
struct SheetExercise {
    QString name;
    std::optional<int> durationSec;
    std::optional<int> sets;
    std::optional<int> reps;
    std::optional<double> load; // kg
    std::optional<int> rest; // seconds
    std::optional<int> rpe;
    std::optional<QString> material;
    std::optional<QString> description;
    std::optional<QString> note;
    std::optional<QString> videoUrl;
    QStringList musclesPrimary;
    QStringList musclesSecondary;
    std::optional<QString> catalogId;

    // Throws JsonFormatError when a present key has the wrong type. The legacy
    // "durationMin" is read as minutes when "durationSec" is absent.
    static SheetExercise fromJson(const Json& obj);
    Json toJson() const;

    // "60 kg", "62.5 kg"; nothing without a load.
    std::optional<QString> loadLabel() const;
    // "45s", "10m", "1m 30s"; nothing without a duration.
    std::optional<QString> durationLabel() const;

    bool operator==(const SheetExercise&) const = default;
};
