#pragma once

#include "core/RecordEnums.h"
#include "models/SheetExercise.h"

#include <QString>

class AppLocalizations;

// The texts training screens and documents show for training records.
class TrainingLabels {
public:
    // Duration, sets × reps, load, rest and effort, each when present, joined by `sep`:
    // "10m · 3×10 · 60 kg · rest 30s · RPE 7". "" for an exercise with none of them.
    static QString exerciseMeta(const AppLocalizations& texts, const SheetExercise& exercise,
        const QString& sep = QStringLiteral(" \u00B7 "), const QString& times = QStringLiteral("\u00D7"));
    // A duration in the units the language's rest text uses: "1m 30s", "1 min 30 s", "1分30秒".
    static QString durationText(const AppLocalizations& texts, int seconds);
    // A sheet's total minutes as its list and its document show them: "60 min", and in
    // the languages whose editor's field label writes a unit of their own, that unit
    // ("60分", "60 dk").
    static QString totalMinutesText(const AppLocalizations& texts, int minutes);
    // The label of a phase word; a custom block name as typed.
    static QString trainingPhase(const AppLocalizations& texts, const QString& phase);
    static QString sheetTypeLabel(const AppLocalizations& texts, SheetType type);
};
