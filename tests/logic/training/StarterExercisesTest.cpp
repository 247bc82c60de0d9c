/*
 * Checks the list of starter exercises that starterExercises returns for a language code, and
 * starterToAdd, which leaves out of that list what a catalog already holds. The eight listed
 * languages are compared with the English list position by position, so ids and order have to stay
 * the same in all of them. The filter builds on those shared ids: an exercise counts as held when
 * its id matches, or when its name matches apart from case and outer spaces. Some expectations
 * name fixed positions such as items[22], so a row inserted or moved in the table means changing
 * them too.
 */
#include "logic/training/StarterExercises.h"

#include "support/TestEnvironment.h"

#include <QSet>

namespace {

class StarterExercisesTest : public VkTest { };

// A new translation has to be added here to come under the completeness check.
const QStringList kLanguages { "it", "en", "es", "fr", "de", "pl", "tr", "ja" };

TEST_F(StarterExercisesTest, EmptyItalianCatalogIsOfferedAllInTableOrder)
{
    const auto offered = starterToAdd(QStringLiteral("it"), {});
    // Stops the test on a wrong size, because first(), last() and offered[12] need those entries
    // to exist.
    ASSERT_EQ(offered.size(), 26);
    const ExerciseCatalogItem& first = offered.first();
    EXPECT_EQ(first.id, QStringLiteral("starter_jumping_jacks"));
    EXPECT_EQ(first.name, QStringLiteral("Jumping Jacks"));
    EXPECT_EQ(first.category, QStringLiteral("Riscaldamento"));
    EXPECT_EQ(first.durationSec, 20);
    EXPECT_EQ(first.sets, 3);
    EXPECT_FALSE(first.reps.has_value());
    EXPECT_EQ(first.rest, 20);
    EXPECT_EQ(first.rpe, 3);
    EXPECT_FALSE(first.material.has_value());
    EXPECT_EQ(offered.last().id, QStringLiteral("starter_pull_up"));
    EXPECT_EQ(offered[12].material, QStringLiteral("Palla, Rete")); // spike_approach
}

TEST_F(StarterExercisesTest, TableShape)
{
    const auto items = starterExercises(QStringLiteral("en"));
    int timed = 0;
    for (const ExerciseCatalogItem& item : items) {
        EXPECT_TRUE(item.sets.has_value()) << item.id.toStdString();
        EXPECT_TRUE(item.rpe.has_value());
        EXPECT_FALSE(item.load.has_value());
        EXPECT_FALSE(item.note.has_value());
        EXPECT_FALSE(item.videoUrl.has_value());
        EXPECT_TRUE(item.imagesB64.isEmpty() && item.musclesPrimary.isEmpty() && item.musclesSecondary.isEmpty());
        EXPECT_NE(item.category, QStringLiteral("Tattica"));
        EXPECT_NE(item.category, QStringLiteral("Gioco"));
        // The two results must differ, so exactly one of duration and reps is set; both or neither
        // fails.
        EXPECT_NE(item.durationSec.has_value(), item.reps.has_value()) << item.id.toStdString();
        // A bool adds 0 or 1, so this counts the timed rows.
        timed += item.durationSec.has_value();
        // Both sides are bools: starter_light_jog must have no rest, and the other rows must have
        // one.
        EXPECT_EQ(item.rest.has_value(), item.id != QLatin1String("starter_light_jog"));
    }
    EXPECT_EQ(timed, 10);
    EXPECT_EQ(items[22].material, QStringLiteral("Barbell, Bench")); // bench_press
    EXPECT_EQ(items[25].material, QStringLiteral("Pull-up bar")); // pull_up
    EXPECT_EQ(items[1].name, QStringLiteral("Lateral shuffles"));
}

TEST_F(StarterExercisesTest, EveryLanguageIsCompleteAndTranslated)
{
    const auto english = starterExercises(QStringLiteral("en"));
    for (const QString& lang : kLanguages) {
        const auto items = starterExercises(lang);
        ASSERT_EQ(items.size(), 26) << lang.toStdString();
        QSet<QString> ids;
        for (int i = 0; i < items.size(); ++i) {
            ids.insert(items[i].id);
            EXPECT_EQ(items[i].id, english[i].id);
            EXPECT_FALSE(items[i].name.trimmed().isEmpty()) << lang.toStdString() << i;
            // Has to stop the test here, since the next check dereferences the optional.
            ASSERT_TRUE(items[i].description.has_value());
            EXPECT_FALSE(items[i].description->trimmed().isEmpty());
            if (lang != QLatin1String("en"))
                EXPECT_NE(items[i].description, english[i].description) << lang.toStdString() << i;
            // A material may be absent, but then it is absent in each language.
            EXPECT_EQ(items[i].material.has_value(), english[i].material.has_value());
        }
        // The set drops duplicates, so 26 means that no id occurs twice.
        EXPECT_EQ(ids.size(), 26);
    }
    EXPECT_EQ(starterExercises(QStringLiteral("de"))[0].name, QStringLiteral("Hampelmänner"));
    EXPECT_EQ(starterExercises(QStringLiteral("ja"))[20].material, QStringLiteral("メディシンボール"));
}

TEST_F(StarterExercisesTest, UnknownLanguageFallsBackToEnglish)
{
    EXPECT_EQ(starterExercises(QStringLiteral("pt")), starterExercises(QStringLiteral("en")));
    EXPECT_EQ(starterExercises(QString()), starterExercises(QStringLiteral("en")));
}

TEST_F(StarterExercisesTest, AlreadyHeldExercisesAreNotOfferedAgain)
{
    ExerciseCatalogItem sameName;
    // Not a starter id, so only the name can match: trimmed and without regard to case it equals
    // "Jumping Jacks".
    sameName.id = QStringLiteral("1700000000000");
    sameName.name = QStringLiteral("  jumping JACKS ");
    ExerciseCatalogItem renamedPlank;
    // The opposite case: the name differs, and the id alone marks the exercise as held.
    renamedPlank.id = QStringLiteral("starter_plank");
    renamedPlank.name = QStringLiteral("Core hold");
    const auto offered = starterToAdd(QStringLiteral("en"), { sameName, renamedPlank });
    // 26 less one match by name and one by id.
    EXPECT_EQ(offered.size(), 24);
    for (const ExerciseCatalogItem& item : offered) {
        EXPECT_NE(item.id, QStringLiteral("starter_jumping_jacks"));
        EXPECT_NE(item.id, QStringLiteral("starter_plank"));
    }
    EXPECT_TRUE(starterToAdd(QStringLiteral("en"), starterExercises(QStringLiteral("en"))).isEmpty());

    // After a language change, only the ids keep an exercise from being offered twice.
    const auto italianHeld = starterExercises(QStringLiteral("it"));
    EXPECT_TRUE(starterToAdd(QStringLiteral("de"), italianHeld).isEmpty());
}

} // namespace
