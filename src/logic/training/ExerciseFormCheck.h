#pragma once

#include "models/ExerciseCatalogItem.h"
#include "models/SheetExercise.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

class AppLocalizations;

// What the exercise form holds as typed: eleven texts, the muscles and the catalog
// exercise the result stays linked to.
struct ExerciseFormInput {
    QString name;
    QString duration;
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
    std::optional<QString> catalogId;

    bool operator==(const ExerciseFormInput&) const = default;
};

// The exercise built from the form, or the first thing wrong with it.
struct ExerciseFormOutcome {
    std::optional<SheetExercise> exercise;
    std::optional<QString> error;
};

// The link between the exercise in the form and a catalog exercise: made by copying
// one from the catalog or by adding the typed one to it, and dropped once the name
// no longer is the name it was made with.
struct ExerciseCatalogLink {
    std::optional<QString> catalogId;
    QString linkedName; // trimmed
    bool added = false; // just added to the catalog from this form

    // After the name field changed: whether the form's notice goes away (it does
    // whenever there was a link, a fresh add or a notice to begin with).
    bool nameChanged(const QString& name, bool noticeShown);
};

class ExerciseFormCheck {
public:
    // Which numbers the form takes, in the order they are checked.
    enum class Number { duration, sets, reps, load, rest, rpe };
    struct Range {
        int min = 0;
        int max = 0;
        bool decimal = false;
    };
    static Range rangeOf(Number number);
    static QString labelOf(const AppLocalizations& texts, Number number);

    // An empty text is valid (no value); otherwise the number must parse ("," counts
    // as "." in decimals) and lie within the range.
    static std::optional<QString> validateNumber(const QString& text, const QString& label, const Range& range,
        const AppLocalizations& texts);

    // The name first, then the six numbers, then the video link; the first error wins.
    static ExerciseFormOutcome collect(const ExerciseFormInput& input, const AppLocalizations& texts);

    // The form filled for editing an exercise: a load always with a fraction ("20.0").
    static ExerciseFormInput inputOf(const SheetExercise& exercise);
    // The fields copied from a catalog exercise (a load as the catalog shows it: "20"),
    // linked to it. Photos and category stay in the catalog.
    static ExerciseFormInput inputOf(const ExerciseCatalogItem& item);

    // 20 -> "20", 22.5 -> "22.5".
    static QString loadText(double value);
    // 20 -> "20.0", 22.5 -> "22.5".
    static QString loadTextWithFraction(double value);

    // Whether a catalog exercise already has this name (trimmed, case ignored).
    static bool nameTaken(const QString& name, const QList<ExerciseCatalogItem>& catalog);
};
