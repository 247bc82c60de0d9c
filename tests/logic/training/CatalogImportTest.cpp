/*
 * Covers reading an exercise file into a preview and the last check before its exercises join the
 * catalog. CatalogImport::parseBytes either refuses the file as a whole, giving no preview, or
 * returns the new exercises with counts of what it found, what was a duplicate and what it
 * ignored. Later, stillNew compares those exercises with the catalog as it is by then, because it
 * may have changed since the preview was made. The tests follow that path: whole files, then names
 * and ids, then single values, then the confirmed import.
 */
#include "logic/training/CatalogImport.h"

#include "core/Clock.h"
#include "support/TestEnvironment.h"

namespace {

class CatalogImportTest : public VkTest { };

std::optional<CatalogImportPreview> parse(const QByteArray& text, const QList<ExerciseCatalogItem>& existing = {})
{
    return CatalogImport::parseBytes(text, existing);
}

// The "x-" prefix keeps these ids apart from the "imp_" ids that an import gives out.
ExerciseCatalogItem named(const QString& name)
{
    ExerciseCatalogItem item;
    item.id = QStringLiteral("x-") + name;
    item.name = name;
    return item;
}

TEST_F(CatalogImportTest, FilesThatCannotBeUsedAreRefusedAsAWhole)
{
    QByteArray big = "[{\"name\":\"A\",\"note\":\"" + QByteArray(CatalogImport::kMaxBytes, 'x') + "\"}]";
    QByteArray justFits = "[{\"name\":\"A\"}]";
    // Pads the file with spaces to exactly kMaxBytes. JSON allows white space after the value, so
    // the size alone decides: this is accepted, and one more space is refused.
    justFits += QByteArray(CatalogImport::kMaxBytes - justFits.size(), ' ');
    QByteArray tooMany = "[";
    // The loop runs to kMaxEntries inclusive, which makes one entry too many. The closing bracket
    // is left off so that the same bytes can be cut back to the permitted count further down.
    for (int i = 0; i <= CatalogImport::kMaxEntries; ++i)
        tooMany += (i ? ",{\"name\":\"E" : "{\"name\":\"E") + QByteArray::number(i) + "\"}";
    QByteArray deep = QByteArray(100000, '[') + QByteArray(100000, ']');
    struct Case {
        const char* name;
        QByteArray bytes;
    };
    // Any one of these gives no preview at all. An "exercises" member of the wrong type refuses
    // the file even when "exerciseCatalog" beside it is usable; the null case at the end of the
    // test does fall back. A list in which no entry has a valid name is refused too, rather than
    // giving an empty preview.
    const Case refused[] = {
        { "empty", {} },
        { "one byte over 10 MiB", justFits + " " },
        { "far over", big },
        { "not UTF-8", QByteArray("[{\"name\":\"Squat \xff\"}]") },
        { "overlong UTF-8", QByteArray("[{\"name\":\"\xc0\xaf\"}]") },
        { "encoded surrogate", QByteArray("[{\"name\":\"\xed\xa0\x80\"}]") },
        { "not JSON", "[{\"name\":" },
        { "null", "null" },
        { "a number", "42" },
        { "exercises is a string", R"({"exercises":"x","exerciseCatalog":[{"name":"A"}]})" },
        { "no list", R"({"other":[{"name":"A"}]})" },
        { "2,001 entries", tooMany + "]" },
        { "no valid name", R"([{"name":" "},{"name":5},{},7])" },
        { "nested deeper than the cap", deep },
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(parse(c.bytes).has_value());
    }
    EXPECT_TRUE(parse(justFits).has_value());
    // 2,000 entries are fine; a byte-order mark in front too.
    QByteArray fine = tooMany;
    // Cuts the text at the start of its last entry, E2000, which leaves E0 to E1999.
    fine.truncate(fine.lastIndexOf(",{"));
    const auto many = parse(fine + "]");
    ASSERT_TRUE(many.has_value());
    EXPECT_EQ(many->found, 2000);
    EXPECT_TRUE(parse("\xEF\xBB\xBF[{\"name\":\"A\"}]").has_value());
    // A null "exercises" falls back to "exerciseCatalog" (a whole backup).
    const auto backup = parse(R"({"version":8,"exercises":null,"exerciseCatalog":[{"name":"A"}]})");
    ASSERT_TRUE(backup.has_value());
    // value(0) gives a default item if the list is empty, so a wrong result fails the comparison
    // instead of reading out of bounds.
    EXPECT_EQ(backup->items.value(0).name, QStringLiteral("A"));
}

TEST_F(CatalogImportTest, NamesDecideWhatIsNewAndPositionsNameTheIds)
{
    struct Case {
        const char* name;
        QByteArray file;
        QStringList existing;
        QStringList newNames;
        int found;
        int duplicates;
        int ignored;
    };
    const QString n120(120, QLatin1Char('n'));
    const QString n121(121, QLatin1Char('n'));
    // Duplicates are part of found, while ignored entries are not: two spellings of Squat give
    // found 2, duplicates 1 and one new item, which keeps the first spelling. Names compare
    // without case or surrounding spaces. A name may have 120 characters; the one with 121 and the
    // blank one are both ignored, leaving found at 1.
    const Case cases[] = {
        { "same name twice in the file", R"([{"name":"Squat"},{"name":"  squat "}])", {}, { "Squat" }, 2, 1, 0 },
        { "the catalog has it", R"([{"name":"Squat"},{"name":" squat"}])", { "SQUAT" }, {}, 2, 2, 0 },
        { "name lengths", "[{\"name\":\"" + n120.toUtf8() + "\"},{\"name\":\"" + n121.toUtf8() + "\"},{\"name\":\"   \"}]",
            {}, { n120 }, 1, 0, 2 },
        { "entries that are not objects", R"([1,"x",null,{"name":"A"}])", {}, { "A" }, 1, 0, 3 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QList<ExerciseCatalogItem> existing;
        for (const QString& name : c.existing)
            existing << named(name);
        const auto preview = parse(c.file, existing);
        // A file whose names are all in the catalog already still gives a preview, just one
        // without items.
        ASSERT_TRUE(preview.has_value());
        QStringList names;
        for (const ExerciseCatalogItem& item : preview->items)
            names << item.name;
        EXPECT_EQ(names, c.newNames);
        EXPECT_EQ(preview->found, c.found);
        EXPECT_EQ(preview->duplicates, c.duplicates);
        EXPECT_EQ(preview->ignored, c.ignored);
    }

    // Ids count every position, skipped ones too, with one time for the whole file.
    const auto preview = parse(R"([{"name":"Old"},7,{"name":"New","imagesB64":["AAAA"],"id":"mine"}])", { named("old") });
    ASSERT_TRUE(preview.has_value());
    ASSERT_EQ(preview->items.size(), 1);
    // "New" stands at position 2, counted from 0, after a duplicate and a number, so its id ends
    // in _2. The file's own "id" and its images are not taken over. The clock is read again here,
    // after the parse, so the comparison needs a clock that has not moved since.
    EXPECT_EQ(preview->items[0].id, QStringLiteral("imp_%1_2").arg(Clock::nowMicros()));
    EXPECT_TRUE(preview->items[0].imagesB64.isEmpty());
}

TEST_F(CatalogImportTest, EachBadValueIsLeftOutAndCountedAndTheRestIsKept)
{
    struct Case {
        const char* name;
        const char* members; // inside {"name":"X", ...}
        int ignored;
        std::function<void(const ExerciseCatalogItem&)> check;
    };
    // A bad value costs the exercise that one value and usually adds one to ignored. Some losses
    // are not counted: a category or video link of another type, a muscle list that is not a list,
    // and a blank material. A note that is a number does count. Limits differ by field, so rest
    // may be 0 while durationSec may not. "Stretching" is translated to the stored category, but
    // the lower-case form is not recognised. In the muscles row six entries are dropped and two
    // counted, and a muscle kept as primary is not repeated as secondary.
    const Case cases[] = {
        { "whole number with a zero fraction", R"("durationSec":45.0,"sets":3,"rest":0)", 0,
            [](const ExerciseCatalogItem& i) {
                EXPECT_EQ(i.durationSec, 45);
                EXPECT_EQ(i.sets, 3);
                EXPECT_EQ(i.rest, 0);
            } },
        { "bad durations", R"("durationSec":45.5)", 1, [](const ExerciseCatalogItem& i) { EXPECT_FALSE(i.durationSec); } },
        { "duration as text", R"("durationSec":"45")", 1, [](const ExerciseCatalogItem& i) { EXPECT_FALSE(i.durationSec); } },
        { "out of range", R"("durationSec":0,"reps":1000,"rest":3601)", 3, [](const ExerciseCatalogItem&) {} },
        { "duration 90,000", R"("durationSec":90000)", 1, [](const ExerciseCatalogItem& i) { EXPECT_FALSE(i.durationSec); } },
        { "huge integer", R"("sets":18446744073709551615,"rpe":-1)", 2,
            [](const ExerciseCatalogItem& i) { EXPECT_FALSE(i.sets); } },
        { "load", R"("load":12.5)", 0, [](const ExerciseCatalogItem& i) { EXPECT_EQ(i.load, 12.5); } },
        { "load as text", R"("load":"12,5")", 1, [](const ExerciseCatalogItem& i) { EXPECT_FALSE(i.load); } },
        { "load 500.5", R"("load":500.5)", 1, [](const ExerciseCatalogItem& i) { EXPECT_FALSE(i.load); } },
        { "Stretching", R"("category":"Stretching")", 0,
            [](const ExerciseCatalogItem& i) { EXPECT_EQ(i.category, QStringLiteral("Allungamento")); } },
        { "lower-case and English categories", R"("category":"stretching")", 1,
            [](const ExerciseCatalogItem& i) { EXPECT_EQ(i.category, QString()); } },
        { "English category", R"("category":"Warm-up")", 1, [](const ExerciseCatalogItem&) {} },
        { "category of another type", R"("category":5,"videoUrl":[1])", 0,
            [](const ExerciseCatalogItem& i) {
                EXPECT_EQ(i.category, QString());
                EXPECT_FALSE(i.videoUrl);
            } },
        { "video links", R"("videoUrl":" https://example.org/v?x=1 ")", 0,
            [](const ExerciseCatalogItem& i) { EXPECT_EQ(i.videoUrl, QStringLiteral("https://example.org/v?x=1")); } },
        { "bad video link", R"("videoUrl":"javascript:alert")", 1, [](const ExerciseCatalogItem& i) { EXPECT_FALSE(i.videoUrl); } },
        { "muscles", R"("musclesPrimary":["chest","Chest","chest","",7],"musclesSecondary":["chest","abs","neck"])", 2,
            [](const ExerciseCatalogItem& i) {
                EXPECT_EQ(i.musclesPrimary, QStringList { "chest" });
                EXPECT_EQ(i.musclesSecondary, QStringList { "abs" });
            } },
        { "muscles not a list", R"("musclesPrimary":"chest")", 0,
            [](const ExerciseCatalogItem& i) { EXPECT_TRUE(i.musclesPrimary.isEmpty()); } },
        { "texts", R"("description":"  how  ","material":"   ","note":7)", 1,
            [](const ExerciseCatalogItem& i) {
                EXPECT_EQ(i.description, QStringLiteral("how"));
                EXPECT_FALSE(i.material);
                EXPECT_FALSE(i.note);
            } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray file = QByteArray("[{\"name\":\"X\",") + c.members + "}]";
        const auto preview = parse(file);
        ASSERT_TRUE(preview.has_value());
        // The exercise itself has to survive, however many of its values were dropped; the checks
        // read items[0].
        ASSERT_EQ(preview->items.size(), 1);
        EXPECT_EQ(preview->ignored, c.ignored);
        c.check(preview->items[0]);
    }
    // A text over its limit is left out whole, not shortened, and the limit depends on the field:
    // 201 characters are too many for a material, while a description of 5000 is kept in full.
    const auto longMaterial = parse("[{\"name\":\"X\",\"material\":\"" + QByteArray(201, 'm') + "\",\"description\":\""
        + QByteArray(5000, 'd') + "\"}]");
    ASSERT_TRUE(longMaterial.has_value());
    EXPECT_EQ(longMaterial->ignored, 1);
    EXPECT_FALSE(longMaterial->items[0].material);
    EXPECT_EQ(longMaterial->items[0].description->size(), 5000);
}

TEST_F(CatalogImportTest, AConfirmedImportLeavesOutWhatTheCatalogGotMeanwhile)
{
    const auto preview = parse(R"([{"name":"Affondi"},{"name":"Bagher"},{"name":"Corsa"}])");
    ASSERT_TRUE(preview.has_value());
    ASSERT_EQ(preview->items.size(), 3);
    // While the question was open: "bagher" arrived, and an exercise of ours took
    // the id the third one was given.
    ExerciseCatalogItem sameId = named(QStringLiteral("Ours"));
    // Makes the ids clash while the names differ, so the name check alone would let two exercises
    // with one id into the catalog.
    sameId.id = preview->items[2].id;
    const QList<ExerciseCatalogItem> current { named(QStringLiteral(" BAGHER")), sameId };

    const QList<ExerciseCatalogItem> kept = CatalogImport::stillNew(preview->items, current);
    // Bagher is dropped because its name matches " BAGHER" without case or spaces. Corsa is kept,
    // since a taken id is no reason to lose an exercise, but under another id.
    ASSERT_EQ(kept.size(), 2);
    EXPECT_EQ(kept[0], preview->items[0]);
    EXPECT_EQ(kept[1].name, QStringLiteral("Corsa"));
    EXPECT_NE(kept[1].id, sameId.id);
    // The replacement id must also differ from those of the other exercises kept from the same
    // import.
    EXPECT_NE(kept[1].id, kept[0].id);
    EXPECT_TRUE(kept[1].id.startsWith(QStringLiteral("imp_")));
}

} // namespace
