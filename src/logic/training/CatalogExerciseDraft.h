#pragma once

#include "models/ExerciseCatalogItem.h"

#include <QString>
#include <QStringList>
#include <optional>
#include <variant>

class AppLocalizations;

// What the catalog exercise form holds while it is open, as typed, and the checks
// that turn it into a catalog exercise.
struct CatalogExerciseDraft {
    static constexpr int kMaxPhotos = 3;
    static constexpr qsizetype kMaxPickedBytes = 25 * 1024 * 1024;
    static constexpr qsizetype kMaxGifBytes = 2 * 1024 * 1024;

    QString name;
    QString category;
    QString durationSec;
    QString sets;
    QString reps;
    QString load;
    QString rest;
    QString rpe;
    QString material;
    QString description;
    QString note;
    QString videoUrl;
    QStringList musclesPrimary;
    QStringList musclesSecondary;
    QStringList photos; // Base64

    // The form filled from a stored exercise.
    static CatalogExerciseDraft from(const ExerciseCatalogItem& item);

    // The exercise to store, or the first message that stops the save. `id` is the
    // edited exercise's or a fresh one.
    std::variant<ExerciseCatalogItem, QString> build(const AppLocalizations& texts, const QString& id) const;

    // "684 KB" below one MiB, "3.3 MB" from there on.
    static QString sizeText(qsizetype bytes);
};
