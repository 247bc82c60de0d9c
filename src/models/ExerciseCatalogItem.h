#pragma once

#include "core/Json.h"
#include "models/SheetExercise.h"

#include <QString>
#include <QStringList>
#include <optional>

// A reusable exercise of the catalog shared by all teams.
struct ExerciseCatalogItem {
    QString id;
    QString name;
    QString category; // a phase word, or "" (never absent)
    std::optional<QString> description;
    std::optional<QString> material;
    std::optional<QString> note;
    std::optional<int> durationSec;
    std::optional<int> sets;
    std::optional<int> reps;
    std::optional<double> load;
    std::optional<int> rest;
    std::optional<int> rpe;
    std::optional<QString> videoUrl;
    QStringList imagesB64; // up to three JPEG or GIF photos as Base64 text
    QStringList musclesPrimary;
    QStringList musclesSecondary;

    // Throws JsonFormatError when a present key has the wrong type. The legacy single
    // photo "imageB64" is read when "imagesB64" is absent.
    static ExerciseCatalogItem fromJson(const Json& obj);
    Json toJson() const;

    SheetExercise toSheetExercise() const;
    static ExerciseCatalogItem fromSheetExercise(const QString& id, const SheetExercise& exercise);

    bool operator==(const ExerciseCatalogItem&) const = default;
};
