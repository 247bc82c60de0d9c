/*
 * Exercises two stored lists, the training sheets and the exercise catalog, through raw JSON and
 * through the service. Both skip elements they cannot read and report the list as partial; for
 * sheets the tests also follow the skipped elements and unreadable texts through later writes. The
 * active team from TeamsService decides which team a new sheet joins and which sheets a
 * replacement touches. Sheet changes raise a change signal, catalog changes do not, and deletions
 * from either list appear in trashed.
 */
#include "logic/persistence/TrainingSheetService.h"

#include "StoreTestFixture.h"
#include "logic/persistence/TeamsService.h"

namespace {

class TrainingSheetServiceTest : public StoreTest {
protected:
    // Leaving teamId out gives a sheet without a team, which lets a test see whether the service
    // fills in the active one.
    static TrainingSheet sheet(const char* id, std::optional<QString> teamId = std::nullopt, const char* title = "")
    {
        TrainingSheet s;
        s.id = QString::fromLatin1(id);
        s.teamId = std::move(teamId);
        s.title = QString::fromUtf8(title);
        return s;
    }

    static ExerciseCatalogItem item(const char* id, const char* name)
    {
        ExerciseCatalogItem c;
        c.id = QString::fromLatin1(id);
        c.name = QString::fromUtf8(name);
        return c;
    }

    template <class T> static QStringList ids(const QList<T>& records)
    {
        QStringList out;
        for (const T& r : records)
            out << r.id;
        return out;
    }
};

TEST_F(TrainingSheetServiceTest, UnreadableSheetIsKeptAndBlocksTheUpload)
{
    // The text "3" where sets needs a number makes sheet 2 unreadable as a whole, although the
    // error lies deep inside its blocks.
    prefs().setString("training_sheets_v1",
        R"([{"id":"1","title":"A"},{"id":"2","blocks":[{"exercises":[{"sets":"3"}]}]},{"id":"3"}])");
    EXPECT_EQ(ids(TrainingSheetService::loadSheets()), (QStringList { "1", "3" }));
    EXPECT_TRUE(TrainingSheetService::sheetsPartial());
    EXPECT_EQ(PersistenceHealth::partialStores(), QStringList { "sheets" });

    // The new sheet joins the readable ones and the unreadable one follows: 1, 3, 4, 2.
    EXPECT_EQ(TrainingSheetService::addOrUpdateSheet(sheet("4", QStringLiteral("t1"))), WriteResult::saved);
    const Json stored = *json::parse(text("training_sheets_v1"));
    ASSERT_EQ(stored.size(), 4u);
    EXPECT_EQ(stored[3]["id"], "2"); // written back after the readable ones
    EXPECT_EQ(changeSignals, 1);

    // Deleting every readable sheet still keeps the unreadable one.
    for (const QString& id : { QStringLiteral("1"), QStringLiteral("3"), QStringLiteral("4") })
        EXPECT_EQ(TrainingSheetService::deleteSheet(id), WriteResult::saved);
    // Each deletion reaches the trash in turn, and afterwards the key still holds sheet 2 instead
    // of an empty list.
    EXPECT_EQ(trashed, (QStringList { "sheet:1", "sheet:3", "sheet:4" }));
    EXPECT_EQ(json::dump(*json::parse(text("training_sheets_v1"))),
        R"([{"id":"2","blocks":[{"exercises":[{"sets":"3"}]}]}])");
}

TEST_F(TrainingSheetServiceTest, UnreadableTextIsKeptUntilSomethingReplacesIt)
{
    prefs().setString("training_sheets_v1", "oops");
    EXPECT_TRUE(TrainingSheetService::loadSheets().isEmpty());
    EXPECT_TRUE(TrainingSheetService::sheetsPartial());
    // The deletion succeeds although nothing could be read. It sets a copy aside, but the
    // resulting empty list is not written over the text.
    EXPECT_EQ(TrainingSheetService::deleteSheet(QStringLiteral("1")), WriteResult::saved);
    EXPECT_EQ(text("training_sheets_v1"), "oops"); // an empty list never replaces it
    EXPECT_EQ(text("training_sheets_v1_corrupt"), "oops");

    // A list with something in it does replace the text. The partial state ends there, while the
    // copy stays.
    EXPECT_EQ(TrainingSheetService::addOrUpdateSheet(sheet("7")), WriteResult::saved);
    EXPECT_EQ(ids(TrainingSheetService::loadSheets()), QStringList { "7" });
    EXPECT_FALSE(TrainingSheetService::sheetsPartial());
    EXPECT_EQ(text("training_sheets_v1_corrupt"), "oops");
}

TEST_F(TrainingSheetServiceTest, SheetsJoinTheActiveTeam)
{
    EXPECT_EQ(TrainingSheetService::addOrUpdateSheet(sheet("1")), WriteResult::saved); // no team exists
    EXPECT_EQ(TeamsService::replaceAll({ team("t1", "A"), team("t2", "B") }, QStringLiteral("t1")), WriteResult::saved);
    EXPECT_EQ(TrainingSheetService::addOrUpdateSheet(sheet("2")), WriteResult::saved);
    EXPECT_EQ(TrainingSheetService::addOrUpdateSheet(sheet("3", QStringLiteral("t2"))), WriteResult::saved);
    // Sheet 1 was stored before any team existed, and creating teams later does not assign it to
    // one.
    EXPECT_FALSE(TrainingSheetService::loadSheets()[0].teamId.has_value());
    // Sheet 2 took the active team t1, while sheet 3 kept the t2 it came with.
    EXPECT_EQ(ids(TrainingSheetService::loadSheetsOfActiveTeam()), QStringList { "2" });
}

TEST_F(TrainingSheetServiceTest, MergeAndReplaceOfTheActiveTeam)
{
    // Merging nothing writes nothing, so the key is not even created.
    EXPECT_EQ(TrainingSheetService::mergeSheets({}).count, 0);
    EXPECT_FALSE(prefs().contains("training_sheets_v1"));

    const auto outcome = TrainingSheetService::mergeSheets({ sheet("9", {}, "first"), sheet("9", {}, "second") });
    // The count is of sheets handed in, not of records left: two sheets with id 9 end as one, and
    // the later one wins.
    EXPECT_EQ(outcome.count, 2);
    EXPECT_EQ(outcome.result, WriteResult::saved);
    const auto merged = TrainingSheetService::loadSheets();
    ASSERT_EQ(merged.size(), 1);
    EXPECT_EQ(merged[0].title, QStringLiteral("second"));

    // Sheets without ids are never merged into each other.
    EXPECT_EQ(TrainingSheetService::mergeSheets({ sheet(""), sheet("") }).count, 2);
    // The merged sheet 9 plus two sheets without ids make three.
    EXPECT_EQ(TrainingSheetService::loadSheets().size(), 3);

    prefs().clear();
    EXPECT_EQ(TeamsService::replaceAll({ team("t1", "A"), team("t2", "B") }, QStringLiteral("t1")), WriteResult::saved);
    prefs().setString("training_sheets_v1",
        R"([{"id":"a","teamId":"t1"},{"id":"x","teamId":"t2"},{"id":"b","teamId":"t1"},{"id":"n"}])");
    // The active team's new sheets come first in the order given, then the others in their old
    // order: b, a, x, n. Sheet n has no team and is not taken for one of the active team's.
    EXPECT_EQ(TrainingSheetService::replaceSheetsOfActiveTeam(
        { sheet("b", QStringLiteral("t1")), sheet("a", QStringLiteral("t1")) }), WriteResult::saved);
    EXPECT_EQ(ids(TrainingSheetService::loadSheets()), (QStringList { "b", "a", "x", "n" }));
}

TEST_F(TrainingSheetServiceTest, CatalogStoreAndItsIds)
{
    EXPECT_EQ(TrainingSheetService::addOrUpdateCatalogItem(item("c1", "Squat")), WriteResult::saved);
    EXPECT_EQ(TrainingSheetService::addOrUpdateCatalogItem(item("", "Plank")), WriteResult::saved);
    EXPECT_EQ(TrainingSheetService::addOrUpdateCatalogItem(item("", "Lunges")), WriteResult::saved);
    const auto catalog = TrainingSheetService::loadCatalog();
    ASSERT_EQ(catalog.size(), 3);
    // Both ids were made without the clock being advanced, so time alone cannot tell them apart.
    EXPECT_NE(catalog[1].id, catalog[2].id);
    EXPECT_FALSE(catalog[1].id.isEmpty());
    EXPECT_EQ(changeSignals, 0); // the catalog raises no change signal

    EXPECT_EQ(TrainingSheetService::mergeCatalog({ item("c1", "Back squat"), item("c9", "New") }).count, 2);
    // c1 is replaced in its place, while c9 is added. Both count, hence the 2 above.
    EXPECT_EQ(TrainingSheetService::loadCatalog()[0].name, QStringLiteral("Back squat"));
    EXPECT_EQ(TrainingSheetService::deleteCatalogItem(QStringLiteral("c9")), WriteResult::saved);
    EXPECT_EQ(trashed, QStringList { "catalog:c9" });

    // Stored items without ids get their ids once.
    prefs().setString("exercise_catalog_v1", R"([{"name":"a"},{"name":"b","id":""}])");
    const auto first = TrainingSheetService::loadCatalog();
    // Ids made anew at each read would show up as a difference after this step.
    clock().advanceSeconds(1);
    EXPECT_EQ(TrainingSheetService::loadCatalog(), first);
    EXPECT_NE(first[0].id, first[1].id);
}

TEST_F(TrainingSheetServiceTest, SortModeAndClear)
{
    EXPECT_FALSE(TrainingSheetService::loadSortMode().has_value());
    EXPECT_EQ(TrainingSheetService::saveSortMode(QStringLiteral("data_desc")), WriteResult::saved);
    EXPECT_EQ(TrainingSheetService::loadSortMode(), QStringLiteral("data_desc"));

    prefs().setString("training_sheets_v1", "bad");
    // This is a valid list whose one element is no exercise, so the catalog is partial rather than
    // wholly unreadable.
    prefs().setString("exercise_catalog_v1", "[1]");
    // This write sets "bad" aside, which gives clear() a copy to remove.
    EXPECT_EQ(TrainingSheetService::addOrUpdateSheet(sheet("1")), WriteResult::saved);
    TrainingSheetService::loadCatalog();
    EXPECT_TRUE(TrainingSheetService::catalogPartial());
    EXPECT_EQ(TrainingSheetService::clear(), WriteResult::saved);
    EXPECT_FALSE(prefs().contains("training_sheets_v1"));
    EXPECT_FALSE(prefs().contains("training_sheets_v1_corrupt"));
    EXPECT_FALSE(prefs().contains("exercise_catalog_v1"));
    EXPECT_FALSE(TrainingSheetService::catalogPartial());
    EXPECT_FALSE(PersistenceHealth::hasPartialRead());
    // The sort mode is a view setting and survives clearing the data.
    EXPECT_EQ(TrainingSheetService::loadSortMode(), QStringLiteral("data_desc"));
}

} // namespace
