/*
 * Checks how a catalogue exercise is read from JSON, written back and converted to and from a
 * sheet exercise. Output is compared as text, so key order and number format count as well as the
 * values. Older forms of the data are accepted on reading and come out in the current form.
 */
#include "models/ExerciseCatalogItem.h"

#include "support/TestEnvironment.h"

namespace {

class ExerciseCatalogItemTest : public VkTest { };

// Reads the parse result without checking it, so the text must be valid JSON; wrong field types
// are left for fromJson() to refuse.
Json parsed(const char* text)
{
    return *json::parse(QByteArray(text));
}

TEST_F(ExerciseCatalogItemTest, FullItemRoundTripsInKeyOrder)
{
    const char* text
        = R"({"id":"c1","name":"Squat","category":"Pesi","description":"d","material":"m","note":"n",)"
          R"("durationSec":30,"sets":4,"reps":8,"load":62.5,"rest":90,"rpe":7,"videoUrl":"http://x.org/v",)"
          R"("musclesPrimary":["quadriceps"],"musclesSecondary":["glutes"],"imagesB64":["R0lGODlh","/9j/"]})";
    const ExerciseCatalogItem c = ExerciseCatalogItem::fromJson(parsed(text));
    EXPECT_EQ(json::dump(c.toJson()), QString::fromUtf8(text));
}

TEST_F(ExerciseCatalogItemTest, PhotosAndCategoryRules)
{
    // The old single-photo key becomes a list of one and is written back under the new key.
    const auto legacy = ExerciseCatalogItem::fromJson(parsed(R"({"id":"c1","name":"x","imageB64":"AAAA"})"));
    EXPECT_EQ(legacy.imagesB64, QStringList { "AAAA" });
    EXPECT_EQ(json::dump(legacy.toJson()), R"({"id":"c1","name":"x","imagesB64":["AAAA"]})");

    // With both keys present the list wins even when it is empty; the old key is no fallback for
    // it.
    const auto both = ExerciseCatalogItem::fromJson(parsed(R"({"id":"c1","imagesB64":[],"imageB64":"AAAA"})"));
    EXPECT_TRUE(both.imagesB64.isEmpty());

    EXPECT_EQ(
        ExerciseCatalogItem::fromJson(parsed(R"({"id":"c1","category":""})")).toJson().contains("category"), false);
    EXPECT_EQ(ExerciseCatalogItem::fromJson(parsed(R"({"id":"c1"})")).category, QString());
    // An old category name is replaced while reading, so writing such an item does not give back
    // the input.
    EXPECT_EQ(ExerciseCatalogItem::fromJson(parsed(R"({"id":"c1","category":"Stretching"})")).category,
        QStringLiteral("Allungamento"));

    // One wrong element fails the whole read, and 1.0 below is refused for a whole-number field
    // despite its value.
    EXPECT_THROW(ExerciseCatalogItem::fromJson(parsed(R"({"id":"c1","imagesB64":["a",1]})")), JsonFormatError);
    EXPECT_THROW(ExerciseCatalogItem::fromJson(parsed(R"({"id":"c1","imagesB64":"a"})")), JsonFormatError);
    EXPECT_THROW(ExerciseCatalogItem::fromJson(parsed(R"({"id":"c1","rest":1.0})")), JsonFormatError);
}

TEST_F(ExerciseCatalogItemTest, ConversionToAndFromSheetExercises)
{
    const auto item = ExerciseCatalogItem::fromJson(parsed(
        R"({"id":"c1","name":"Plank","category":"Fisico","durationSec":45,"sets":3,"rest":30,"rpe":6,"material":"mat",)"
        R"("imagesB64":["AAAA"],"musclesPrimary":["abs"]})"));
    const SheetExercise e = item.toSheetExercise();
    EXPECT_EQ(e.catalogId, QStringLiteral("c1"));
    EXPECT_EQ(e.durationSec, 45);
    EXPECT_EQ(e.musclesPrimary, QStringList { "abs" });

    const ExerciseCatalogItem back = ExerciseCatalogItem::fromSheetExercise(QStringLiteral("c2"), e);
    EXPECT_EQ(back.id, QStringLiteral("c2"));
    EXPECT_EQ(back.category, QString());
    EXPECT_TRUE(back.imagesB64.isEmpty());
    // Built from the original by clearing just what the way through a sheet exercise loses,
    // category and photos, so that the comparison covers the other fields.
    ExerciseCatalogItem expected = item;
    expected.id = QStringLiteral("c2");
    expected.category.clear();
    expected.imagesB64.clear();
    EXPECT_EQ(back, expected);
}

} // namespace
