/*
 * Follows a muscle id through the primary and secondary lists as chips or the body figure are
 * tapped, and then through the texts made from those lists. The tap methods return a new selection
 * and leave the old one as it was, so a series of taps works by assigning each result back. Ids
 * are turned into names by label, which decides what chips and primaryLine show; summary also
 * keeps ids that have no name.
 */
#include "logic/training/MuscleSelection.h"

#include "l10n/AppLocale.h"
#include "l10n/AppLocalizations.h"
#include "models/TrainingFields.h"
#include "support/TestEnvironment.h"

namespace {

class MuscleSelectionTest : public VkTest { };

using Role = MuscleSelection::Role;

TEST_F(MuscleSelectionTest, EveryIdHasItsNameAndNothingElseHasOne)
{
    // These are the active texts, so the Italian names below need the test environment to run in
    // Italian.
    const AppLocalizations& it = AppLocale::texts();
    EXPECT_EQ(MuscleSelection::label(it, QStringLiteral("hamstrings")), QStringLiteral("Bicipite femorale"));
    EXPECT_EQ(MuscleSelection::label(it, QStringLiteral("lowerBack")), QStringLiteral("Parte bassa della schiena"));
    // An id added to muscleIds without a name fails here.
    for (const QString& id : TrainingFields::muscleIds())
        EXPECT_TRUE(MuscleSelection::label(it, id).has_value()) << id.toStdString();
    // Lookup is exact: a different capital or a leading blank already makes an id unknown.
    for (const char* other : { "Chest", "lowerback", " chest", "", "neck" })
        EXPECT_FALSE(MuscleSelection::label(it, QString::fromLatin1(other)).has_value()) << other;
}

TEST_F(MuscleSelectionTest, ChipRowsMoveAMuscleBetweenTheListsAndTheFigureCyclesIt)
{
    // When figure is set, cycled is called and primaryRow has no effect.
    struct Case {
        const char* name;
        MuscleSelection before;
        bool figure;
        bool primaryRow;
        MuscleSelection after;
    };
    const QString chest = QStringLiteral("chest");
    const QString abs = QStringLiteral("abs");
    // List order counts, and a moved muscle goes to the end. With abs primary and chest secondary,
    // the primary chip for chest takes it out of secondary and appends it, giving abs, chest and
    // an empty secondary list.
    const Case cases[] = {
        { "primary chip adds", { {}, {} }, false, true, { { chest }, {} } },
        { "primary chip takes it from secondary", { { abs }, { chest } }, false, true, { { abs, chest }, {} } },
        { "primary chip again removes it from both", { { abs, chest }, {} }, false, true, { { abs }, {} } },
        { "secondary chip takes it from primary", { { chest, abs }, {} }, false, false, { { abs }, { chest } } },
        { "secondary chip again removes it", { {}, { chest } }, false, false, { {}, {} } },
        { "figure: none to primary", { {}, { abs } }, true, false, { { chest }, { abs } } },
        { "figure: primary to secondary", { { chest }, { abs } }, true, false, { {}, { abs, chest } } },
        { "figure: secondary to none", { {}, { abs, chest } }, true, false, { {}, { abs } } },
        // Stored data may name it in both lists: it ends up secondary once.
        { "figure: in both lists", { { chest }, { chest } }, true, false, { {}, { chest } } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const MuscleSelection after = c.figure ? c.before.cycled(chest) : c.before.toggled(chest, c.primaryRow);
        EXPECT_EQ(after.primary, c.after.primary);
        EXPECT_EQ(after.secondary, c.after.secondary);
    }

    // Three taps on one zone: primary, secondary, none.
    MuscleSelection s;
    QList<Role> roles;
    for (int i = 0; i < 3; ++i) {
        s = s.cycled(chest);
        roles << s.roleOf(chest);
    }
    EXPECT_EQ(roles, (QList<Role> { Role::primary, Role::secondary, Role::none }));
}

TEST_F(MuscleSelectionTest, ChipsShowKnownMusclesOncePrimaryFirstAndTheSubtitleShowsEverything)
{
    const AppLocalizations& en = lookupAppLocalizations(QStringLiteral("en"));
    // Holds each awkward case at once: an id without a name ("neck"), a muscle in both lists
    // ("chest") and one listed twice ("calves").
    const MuscleSelection s { { QStringLiteral("glutes"), QStringLiteral("neck"), QStringLiteral("chest") },
        { QStringLiteral("chest"), QStringLiteral("calves"), QStringLiteral("calves") } };
    // The unknown id gets no chip, and a muscle in both lists appears once, as primary, agreeing
    // with roleOf.
    const QList<MuscleSelection::Chip> expected {
        { QStringLiteral("glutes"), QStringLiteral("Glutes"), Role::primary },
        { QStringLiteral("chest"), QStringLiteral("Chest"), Role::primary },
        { QStringLiteral("calves"), QStringLiteral("Calves"), Role::secondary },
    };
    EXPECT_EQ(s.chips(en), expected);
    EXPECT_EQ(s.roleOf(QStringLiteral("chest")), Role::primary);
    // The summary neither filters nor merges: "neck" appears as its raw id and repeated muscles
    // stay repeated.
    EXPECT_EQ(s.summary(en), QStringLiteral("Glutes, neck, Chest, Chest, Calves, Calves"));
    EXPECT_EQ(s.primaryLine(en), QStringLiteral("Glutes, Chest"));
    EXPECT_TRUE(MuscleSelection {}.chips(en).isEmpty());
    EXPECT_EQ(MuscleSelection {}.summary(en), QString());
}

} // namespace
