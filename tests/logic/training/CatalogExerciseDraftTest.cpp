/*
 * Turns the text fields of an exercise form into a catalog exercise and back, and formats byte
 * sizes. CatalogExerciseDraft::build returns a variant holding either the finished exercise or the
 * message for the first problem found. The tests feed it bad drafts, then a good one, and then
 * pass the stored exercise through from() and build() again to see that nothing changes on the
 * way.
 */
#include "logic/training/CatalogExerciseDraft.h"

#include "l10n/AppLocale.h"
#include "l10n/AppLocalizations.h"
#include "support/TestEnvironment.h"

namespace {

class CatalogExerciseDraftTest : public VkTest { };

TEST_F(CatalogExerciseDraftTest, TheFirstProblemInFieldOrderStopsTheSave)
{
    const AppLocalizations& t = AppLocale::texts(); // Italian
    struct Case {
        const char* name;
        std::function<void(CatalogExerciseDraft&)> edit;
        QString message; // empty: saved
    };
    // The first two rows hold two mistakes each, and the message shows which field is looked at
    // first, whatever order the edits were made in. A comma is a decimal separator, so "500,5" is
    // a number out of range while "1,5,2" is no number. A whole number too large for an int gets
    // the range message too. Both ends of a range are allowed: the last row saves with rest 0 and
    // load 500.
    const Case cases[] = {
        { "blank name before bad numbers", [](CatalogExerciseDraft& d) { d.name = "  "; d.sets = "0"; },
            t.trainNameRequired() },
        { "two bad numbers: duration first", [](CatalogExerciseDraft& d) { d.rpe = "11"; d.durationSec = "0"; },
            t.trainValidRange(t.trainValLabelDuration(), "1", "86400") },
        { "sets 0", [](CatalogExerciseDraft& d) { d.sets = "0"; }, t.trainValidRange(t.trainFieldSets(), "1", "99") },
        { "sets beyond any int", [](CatalogExerciseDraft& d) { d.sets = "99999999999"; },
            t.trainValidRange(t.trainFieldSets(), "1", "99") },
        { "load 1,5,2", [](CatalogExerciseDraft& d) { d.load = "1,5,2"; }, t.trainValidNumber(t.trainValLabelLoad()) },
        { "load 500,5", [](CatalogExerciseDraft& d) { d.load = "500,5"; },
            t.trainValidRange(t.trainValLabelLoad(), "0", "500") },
        { "rpe 11", [](CatalogExerciseDraft& d) { d.rpe = "11"; }, t.trainValidRange("RPE", "1", "10") },
        { "reps not a number", [](CatalogExerciseDraft& d) { d.reps = "1.5"; }, t.trainValidNumber(t.trainFieldReps()) },
        { "link without scheme", [](CatalogExerciseDraft& d) { d.videoUrl = "www.example.org/x"; },
            t.trainVideoLinkInvalid() },
        { "rest 0 and load 500", [](CatalogExerciseDraft& d) { d.rest = "0"; d.load = "500"; }, {} },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CatalogExerciseDraft d;
        // A valid name is set before the edit, so a row's message comes from its own change, and
        // the blank-name row can still overwrite it.
        d.name = QStringLiteral("Affondi");
        c.edit(d);
        const auto built = d.build(t, QStringLiteral("id"));
        // Where a message is expected but the draft was built, "<saved>" takes its place, so the
        // failure is readable and no null pointer from get_if is dereferenced.
        if (c.message.isEmpty())
            EXPECT_TRUE(std::holds_alternative<ExerciseCatalogItem>(built));
        else
            EXPECT_EQ(std::get_if<QString>(&built) ? *std::get_if<QString>(&built) : QStringLiteral("<saved>"), c.message);
    }
}

TEST_F(CatalogExerciseDraftTest, WhatIsTypedIsStoredTrimmedAndAFilledFormGivesTheExerciseBack)
{
    CatalogExerciseDraft d;
    d.name = QStringLiteral("  Squat  ");
    d.category = QStringLiteral("Pesi");
    // Read as decimal despite the leading zero: 45, not octal 37.
    d.durationSec = QStringLiteral("045");
    d.load = QStringLiteral("1,5");
    d.material = QStringLiteral("   ");
    d.description = QStringLiteral(" Giù e su \n");
    d.videoUrl = QStringLiteral("  https://example.org/squat ");
    d.musclesPrimary = { QStringLiteral("quadriceps") };
    d.photos = { QStringLiteral("AAAA") };
    const auto built = d.build(AppLocale::texts(), QStringLiteral("1700000000000"));
    // std::get below throws if the variant holds a message, so the test ends here in that case.
    ASSERT_TRUE(std::holds_alternative<ExerciseCatalogItem>(built));
    const ExerciseCatalogItem item = std::get<ExerciseCatalogItem>(built);
    EXPECT_EQ(item.id, QStringLiteral("1700000000000"));
    EXPECT_EQ(item.name, QStringLiteral("Squat"));
    EXPECT_EQ(item.durationSec, 45);
    EXPECT_EQ(item.load, 1.5);
    // Blank text is stored as no value rather than as an empty string, and sets, which was not
    // filled in, stays without a value as well.
    EXPECT_FALSE(item.material);
    EXPECT_FALSE(item.sets);
    EXPECT_EQ(item.description, QStringLiteral("Giù e su"));
    EXPECT_EQ(item.videoUrl, QStringLiteral("https://example.org/squat"));
    EXPECT_EQ(item.musclesPrimary, QStringList { "quadriceps" });
    EXPECT_EQ(item.imagesB64, QStringList { "AAAA" });

    ExerciseCatalogItem stored = item;
    stored.load = 20.0;
    // A whole load is shown without a fraction, so the field reads "20" and not "20.0".
    EXPECT_EQ(CatalogExerciseDraft::from(stored).load, QStringLiteral("20"));
    stored.load = 12.5;
    const CatalogExerciseDraft again = CatalogExerciseDraft::from(stored);
    // The field is filled with a decimal point although a comma may be typed; build() has to
    // accept both for the round trip below to hold.
    EXPECT_EQ(again.load, QStringLiteral("12.5"));
    EXPECT_EQ(std::get<ExerciseCatalogItem>(again.build(AppLocale::texts(), stored.id)), stored);
}

TEST_F(CatalogExerciseDraftTest, SizesReadInKilobytesThenMegabytes)
{
    EXPECT_EQ(CatalogExerciseDraft::sizeText(700000), QStringLiteral("684 KB"));
    // The unit is chosen from the byte count before rounding: 1048575 / 1024 is 1023.999, which
    // rounds to 1024 KB, and one byte more switches to MB.
    EXPECT_EQ(CatalogExerciseDraft::sizeText(1048575), QStringLiteral("1024 KB"));
    EXPECT_EQ(CatalogExerciseDraft::sizeText(1048576), QStringLiteral("1.0 MB"));
    EXPECT_EQ(CatalogExerciseDraft::sizeText(3500000), QStringLiteral("3.3 MB"));
}

} // namespace
