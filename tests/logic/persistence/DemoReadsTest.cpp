/*
 * Checks that the stores answer with demo data inside a demo run and with the stored data again
 * after it. Each test seeds real data first, reads and writes through the services within the run,
 * then looks at the real store to show that the run left nothing behind.
 */
#include "StoreTestFixture.h"
#include "logic/demo/DemoData.h"
#include "logic/persistence/DatabaseManager.h"
#include "logic/persistence/ScheduleService.h"
#include "logic/persistence/TeamsService.h"
#include "logic/persistence/TrainingSheetService.h"

namespace {

class DemoReadsTest : public StoreTest {
protected:
    void TearDown() override
    {
        // The provider and the open database are static, so they would outlast this test; both go
        // before the base fixture is torn down.
        DatabaseManager::setDemoMatchesProvider(nullptr);
        DatabaseManager::close();
        StoreTest::TearDown();
    }
};

TEST_F(DemoReadsTest, StoresServeDemoDataDuringARunAndStoredDataAfterIt)
{
    EXPECT_EQ(TeamsService::replaceAll({ team("t1", "Aquile") }, QStringLiteral("t1")), WriteResult::saved);
    ScheduleEvent e;
    e.id = QStringLiteral("e1");
    e.date = DateTime::fromParts(2025, 11, 20);
    EXPECT_EQ(ScheduleService::addOrUpdate(e), WriteResult::saved);
    prefs().setString("training_sheets_v1", R"([{"id":"s1","teamId":"t1"},{"id":"bad","sets":"x","blocks":1}])");
    // Loading the stored list first gives the flag a value that comes from stored data, to compare
    // with inside the run.
    TrainingSheetService::loadSheets();
    const bool sheetsPartial = TrainingSheetService::sheetsPartial();
    const auto before = snapshot();

    DemoMode::run([&] {
        const auto teams = TeamsService::loadAll();
        // A failed ASSERT leaves only this lambda; the checks after the run still execute.
        ASSERT_EQ(teams.size(), 1);
        EXPECT_EQ(teams[0].id, QStringLiteral("demo-team"));
        EXPECT_EQ(TeamsService::activeId(), QStringLiteral("demo-team"));
        EXPECT_EQ(TeamsService::create(QStringLiteral("New"))->id, QStringLiteral("demo-team"));
        EXPECT_EQ(ScheduleService::load().size(), 3);
        EXPECT_EQ(ScheduleService::loadForActiveTeam().size(), 3);
        EXPECT_EQ(TrainingSheetService::loadSheets().size(), 2);
        EXPECT_EQ(TrainingSheetService::loadSheetsOfActiveTeam().size(), 2);
        EXPECT_EQ(TrainingSheetService::loadCatalog().size(), 3);
        EXPECT_EQ(TrainingSheetService::sheetsPartial(), sheetsPartial); // demo reads leave the flag alone
        // Refused although read-only mode is off, as the next line shows: demo mode itself turns
        // the write away.
        EXPECT_EQ(TeamsService::save(DemoData::team()), WriteResult::refused);
        EXPECT_FALSE(ReadOnlyMode::active());
    });

    EXPECT_EQ(snapshot(), before);
    EXPECT_EQ(TeamsService::activeId(), QStringLiteral("t1"));
    EXPECT_EQ(ScheduleService::load().size(), 1);
    EXPECT_EQ(changeSignals, 1); // the event saved before the run
}

} // namespace

namespace {

TEST_F(DemoReadsTest, MatchDatabaseServesTheDemoMatchesAndStoresNothing)
{
    DatabaseManager::serveDemoMatches();
    ASSERT_TRUE(DatabaseManager::init());
    EXPECT_EQ(TeamsService::replaceAll({ team("t1", "Aquile") }, QStringLiteral("t1")), WriteResult::saved);
    DemoMode::run([] {
        auto matches = DatabaseManager::getMatchesOfActiveTeam();
        ASSERT_EQ(matches.size(), 7u);
        EXPECT_EQ(matches[6].sets.size(), 4u);
        // Unlike the team save, this one reports success, yet the match table read after the run
        // is still empty.
        EXPECT_EQ(DatabaseManager::saveMatch(matches[0]), WriteResult::saved);
    });
    EXPECT_TRUE(DatabaseManager::getAllMatches().empty());
}

} // namespace
