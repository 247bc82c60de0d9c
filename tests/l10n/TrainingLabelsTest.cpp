#include "l10n/TrainingLabels.h"

#include "l10n/AppLocalizations.h"
#include "support/TestEnvironment.h"

namespace {

class TrainingLabelsTest : public VkTest { };

TEST_F(TrainingLabelsTest, MetaLines)
{
    const AppLocalizations& en = lookupAppLocalizations(QStringLiteral("en"));
    const AppLocalizations& it = lookupAppLocalizations(QStringLiteral("it"));
    SheetExercise full;
    full.durationSec = 90;
    full.sets = 3;
    full.reps = 10;
    full.load = 62.5;
    full.rest = 30;
    full.rpe = 7;
    EXPECT_EQ(TrainingLabels::exerciseMeta(en, full), QStringLiteral("1m 30s · 3×10 · 62.5 kg · rest 30s · RPE 7"));
    EXPECT_EQ(TrainingLabels::exerciseMeta(it, full, QStringLiteral(" | "), QStringLiteral("x")),
        QStringLiteral("1m 30s | 3x10 | 62.5 kg | rec 30s | RPE 7"));

    SheetExercise repsOnly;
    repsOnly.reps = 12;
    repsOnly.rpe = 6;
    EXPECT_EQ(TrainingLabels::exerciseMeta(en, repsOnly), QStringLiteral("-×12 · RPE 6"));
    SheetExercise setsOnly;
    setsOnly.sets = 4;
    EXPECT_EQ(TrainingLabels::exerciseMeta(en, setsOnly), QStringLiteral("4×-"));
    EXPECT_EQ(TrainingLabels::exerciseMeta(en, SheetExercise {}), QString());
}

TEST_F(TrainingLabelsTest, PhaseAndSheetTypeLabels)
{
    const AppLocalizations& en = lookupAppLocalizations(QStringLiteral("en"));
    EXPECT_EQ(TrainingLabels::trainingPhase(en, QStringLiteral("Riscaldamento")), QStringLiteral("Warm-up"));
    EXPECT_EQ(TrainingLabels::trainingPhase(en, QStringLiteral("Stretching")),
        TrainingLabels::trainingPhase(en, QStringLiteral("Allungamento")));
    EXPECT_EQ(TrainingLabels::trainingPhase(en, QStringLiteral("Circuito A")), QStringLiteral("Circuito A"));
    EXPECT_EQ(TrainingLabels::sheetTypeLabel(en, SheetType::individual), QStringLiteral("Individual program"));
    EXPECT_EQ(TrainingLabels::sheetTypeLabel(en, SheetType::session), QStringLiteral("Team session"));
}

} // namespace
