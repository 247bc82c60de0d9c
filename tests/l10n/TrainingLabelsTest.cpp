/*
 * Checks the short texts that describe training sheets and their exercises. exerciseMeta joins the
 * values that are set into one line, and the tests compare that line across languages, unit styles
 * and missing values. Durations, sheet totals, phases and sheet types are also checked through
 * their own functions.
 */
#include "l10n/TrainingLabels.h"

#include "l10n/AppLocalizations.h"
#include "support/TestEnvironment.h"

namespace {

class TrainingLabelsTest : public VkTest { };

TEST_F(TrainingLabelsTest, MetaLines)
{
    const AppLocalizations& en = lookupAppLocalizations(QStringLiteral("en"));
    const AppLocalizations& it = lookupAppLocalizations(QStringLiteral("it"));
    // With every value set, the line shows the order: duration, sets and reps, load, rest, RPE. 90
    // seconds is split into 1m 30s.
    SheetExercise full;
    full.durationSec = 90;
    full.sets = 3;
    full.reps = 10;
    full.load = 62.5;
    full.rest = 30;
    full.rpe = 7;
    EXPECT_EQ(TrainingLabels::exerciseMeta(en, full), QStringLiteral("1m 30s · 3×10 · 62.5 kg · rest 30s · RPE 7"));
    // The two extra arguments replace the separator between parts and the sign between sets and
    // reps; the words still follow the language, so "rest" becomes "rec".
    EXPECT_EQ(TrainingLabels::exerciseMeta(it, full, QStringLiteral(" | "), QStringLiteral("x")),
        QStringLiteral("1m 30s | 3x10 | 62.5 kg | rec 30s | RPE 7"));

    SheetExercise repsOnly;
    repsOnly.reps = 12;
    repsOnly.rpe = 6;
    // Sets and reps form one part, and a dash holds the place of whichever is missing, so 12 reps
    // alone can't be read as 12 sets.
    EXPECT_EQ(TrainingLabels::exerciseMeta(en, repsOnly), QStringLiteral("-×12 · RPE 6"));
    SheetExercise setsOnly;
    setsOnly.sets = 4;
    EXPECT_EQ(TrainingLabels::exerciseMeta(en, setsOnly), QStringLiteral("4×-"));
    // With nothing set there are no parts, hence no stray separators or dashes.
    EXPECT_EQ(TrainingLabels::exerciseMeta(en, SheetExercise {}), QString());
}

// A duration and a rest on one line are written in the same unit style, in every language.
TEST_F(TrainingLabelsTest, DurationAndRestShareTheLanguagesUnits)
{
    // Sets, reps and rest stay fixed for all the cases; the loop changes only the duration.
    SheetExercise e;
    e.sets = 2;
    e.reps = 10;
    e.rest = 3;
    // Zero parts are dropped: 600 seconds gives "10 min" without seconds, and 5 seconds gives no
    // minutes, while 61 keeps both as "1m 1s".
    const struct {
        const char* language;
        int seconds;
        const char* meta;
    } cases[] = {
        { "en", 5, "5s · 2×10 · rest 3s" },
        { "en", 90, "1m 30s · 2×10 · rest 3s" },
        { "de", 5, "5 s · 2×10 · Pause 3 s" },
        { "de", 90, "1 min 30 s · 2×10 · Pause 3 s" },
        { "de", 600, "10 min · 2×10 · Pause 3 s" },
        { "ja", 5, "5秒 · 2×10 · レスト3秒" },
        { "ja", 90, "1分30秒 · 2×10 · レスト3秒" },
        { "it", 61, "1m 1s · 2×10 · rec 3s" },
        { "fr", 60, "1 min · 2×10 · repos 3 s" },
        { "pl", 75, "1 min 15 s · 2×10 · przerwa 3 s" },
        { "tr", 75, "1 dk 15 sn · 2×10 · dinlenme 3 sn" },
    };
    for (const auto& c : cases) {
        e.durationSec = c.seconds;
        EXPECT_EQ(TrainingLabels::exerciseMeta(lookupAppLocalizations(QString::fromLatin1(c.language)), e),
            QString::fromUtf8(c.meta))
            << c.language << " " << c.seconds;
    }
}

// A sheet's total and its exercises' whole minutes name the unit alike where the language
// has a word of its own for it; the others keep "min" for the total.
TEST_F(TrainingLabelsTest, SheetTotalsAndDurationsShareTheMinutesUnit)
{
    const struct {
        const char* language;
        const char* total;
        const char* duration;
    } cases[] = {
        { "en", "60 min", "5m" },
        { "it", "60 min", "5m" },
        { "es", "60 min", "5m" },
        { "de", "60 min", "5 min" },
        { "fr", "60 min", "5 min" },
        { "pl", "60 min", "5 min" },
        { "ja", "60分", "5分" },
        { "tr", "60 dk", "5 dk" },
    };
    for (const auto& c : cases) {
        const AppLocalizations& t = lookupAppLocalizations(QString::fromLatin1(c.language));
        // The total is passed in minutes and the duration in seconds, so 300 is 5 minutes.
        EXPECT_EQ(TrainingLabels::totalMinutesText(t, 60), QString::fromUtf8(c.total)) << c.language;
        EXPECT_EQ(TrainingLabels::durationText(t, 300), QString::fromUtf8(c.duration)) << c.language;
    }
}

TEST_F(TrainingLabelsTest, PhaseAndSheetTypeLabels)
{
    const AppLocalizations& en = lookupAppLocalizations(QStringLiteral("en"));
    EXPECT_EQ(TrainingLabels::trainingPhase(en, QStringLiteral("Riscaldamento")), QStringLiteral("Warm-up"));
    // Comparing the two results with each other keeps the stored synonyms together even if the
    // English wording changes.
    EXPECT_EQ(TrainingLabels::trainingPhase(en, QStringLiteral("Stretching")),
        TrainingLabels::trainingPhase(en, QStringLiteral("Allungamento")));
    // A phase name that isn't in the list is shown as it was stored.
    EXPECT_EQ(TrainingLabels::trainingPhase(en, QStringLiteral("Circuito A")), QStringLiteral("Circuito A"));
    EXPECT_EQ(TrainingLabels::sheetTypeLabel(en, SheetType::individual), QStringLiteral("Individual program"));
    EXPECT_EQ(TrainingLabels::sheetTypeLabel(en, SheetType::session), QStringLiteral("Team session"));
}

} // namespace
