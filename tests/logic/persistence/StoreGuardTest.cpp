/*
 * Runs a table of store operations under demo mode, under read-only mode, and under read-only mode
 * with trusted writes. Each row says in which modes its operation must be refused. For every row
 * the check seeds fresh data, enters the mode, takes a snapshot, runs the operation and compares.
 * A refused write must leave the stored data, the signals and the trash untouched. Read-only mode
 * here comes from the active team being a followed one, so the seed has to end in that state.
 */
#include "logic/persistence/StoreGuard.h"

#include "StoreTestFixture.h"
#include "logic/persistence/ScheduleService.h"
#include "logic/persistence/TeamsService.h"
#include "logic/persistence/TrainingSheetService.h"

#include <functional>

namespace {

// readOnlyTrusted is the readOnly state with a TrustedWrites scope open on top, in which no row
// may be refused.
enum class Mode { demo, readOnly, readOnlyTrusted };

struct Row {
    const char* operation;
    std::function<WriteResult()> run;
    // Only these two modes need a flag, because the trusted mode expects every row to be saved.
    bool refusedInDemo;
    bool refusedInReadOnly;
};

class StoreGuardTest : public StoreTest {
protected:
    void SetUp() override
    {
        StoreTest::SetUp();
        seed();
    }

    // Two teams, the followed one active, each with an event and a sheet, one catalog exercise.
    void seed()
    {
        // This also runs before each row, so it has to undo whatever the previous operation left
        // behind, including the read-only state from the last seed.
        prefs().clear();
        ReadOnlyMode::resetForTests();
        ASSERT_EQ(TeamsService::replaceAll(
                      { team("t-own", "Own"), team("t-follow", "Followed") }, QStringLiteral("t-follow")),
            WriteResult::saved);
        ScheduleEvent e;
        e.id = QStringLiteral("e1");
        e.date = DateTime::fromParts(2025, 11, 20);
        e.teamId = QStringLiteral("t-follow");
        ASSERT_EQ(ScheduleService::addOrUpdate(e), WriteResult::saved);
        TrainingSheet s;
        s.id = QStringLiteral("s1");
        s.teamId = QStringLiteral("t-follow");
        ASSERT_EQ(TrainingSheetService::addOrUpdateSheet(s), WriteResult::saved);
        ExerciseCatalogItem c;
        c.id = QStringLiteral("c1");
        c.name = QStringLiteral("Squat");
        ASSERT_EQ(TrainingSheetService::addOrUpdateCatalogItem(c), WriteResult::saved);
        // Must come last: it makes the active team a followed one, and read-only mode would then
        // refuse the event, sheet and catalog writes above.
        ASSERT_EQ(GuestTeamsService::add(follower("t-follow")), WriteResult::saved);
        ASSERT_TRUE(ReadOnlyMode::active());
        // The seed's own saves raise these counters, so they are zeroed for the checks to see only
        // the operation under test.
        changeSignals = reschedules = 0;
        trashed.clear();
    }

    // The new items use ids the seed does not contain (e2, s2, c2), while the delete rows aim at
    // seeded ones (e1, s1, c1), so each operation has something to change if it gets through.
    static std::vector<Row> rows()
    {
        ScheduleEvent e;
        e.id = QStringLiteral("e2");
        e.date = DateTime::fromParts(2025, 12, 1);
        TrainingSheet s;
        s.id = QStringLiteral("s2");
        ExerciseCatalogItem c;
        c.id = QStringLiteral("c2");
        // The first flag is true throughout. The second is true for writes to the followed team's
        // profile, events and sheets and to the catalog, and false for replacing, removing or
        // switching teams, for whole-store clears and for the sort mode. A new guarded operation
        // needs a row here with both flags.
        return {
            { "TeamsService::save", [] { return TeamsService::save(team("t-follow", "Renamed")); }, true, true },
            { "TeamsService::replaceAll", [] { return TeamsService::replaceAll({ team("t-x", "X") }, std::nullopt); },
                true, false },
            { "TeamsService::remove", [] { return TeamsService::remove(QStringLiteral("t-own")); }, true, false },
            { "TeamsService::setActive", [] { return TeamsService::setActive(QStringLiteral("t-own")); }, true, false },
            { "TeamsService::clear", [] { return TeamsService::clear(); }, true, false },
            { "ScheduleService::addOrUpdate", [e] { return ScheduleService::addOrUpdate(e); }, true, true },
            { "ScheduleService::remove", [] { return ScheduleService::remove(QStringLiteral("e1")); }, true, true },
            { "ScheduleService::saveAll", [] { return ScheduleService::saveAll({}); }, true, true },
            { "ScheduleService::clear", [] { return ScheduleService::clear(); }, true, false },
            { "TrainingSheetService::addOrUpdateSheet", [s] { return TrainingSheetService::addOrUpdateSheet(s); }, true,
                true },
            { "TrainingSheetService::deleteSheet",
                [] { return TrainingSheetService::deleteSheet(QStringLiteral("s1")); }, true, true },
            { "TrainingSheetService::mergeSheets", [s] { return TrainingSheetService::mergeSheets({ s }).result; },
                true, true },
            { "TrainingSheetService::replaceSheetsOfActiveTeam",
                [s] { return TrainingSheetService::replaceSheetsOfActiveTeam({ s }); }, true, true },
            { "TrainingSheetService::saveSheets", [] { return TrainingSheetService::saveSheets({}); }, true, true },
            { "TrainingSheetService::addOrUpdateCatalogItem",
                [c] { return TrainingSheetService::addOrUpdateCatalogItem(c); }, true, true },
            { "TrainingSheetService::deleteCatalogItem",
                [] { return TrainingSheetService::deleteCatalogItem(QStringLiteral("c1")); }, true, true },
            { "TrainingSheetService::mergeCatalog", [c] { return TrainingSheetService::mergeCatalog({ c }).result; },
                true, true },
            { "TrainingSheetService::saveSortMode",
                [] { return TrainingSheetService::saveSortMode(QStringLiteral("nome_asc")); }, true, false },
            { "TrainingSheetService::clear", [] { return TrainingSheetService::clear(); }, true, false },
        };
    }

    void check(Mode mode)
    {
        for (const Row& row : rows()) {
            seed(); // fresh stored data for every row
            // Both scopes live for one turn of the loop. They have to end before the next seed,
            // whose writes would be refused if demo mode were still on.
            std::optional<DemoMode::Session> demo;
            std::optional<ReadOnlyMode::TrustedWrites> trusted;
            if (mode == Mode::demo) {
                // Runs after the seed zeroed the counters, so the checks for zero below also rely
                // on setActive raising neither of them.
                EXPECT_EQ(TeamsService::setActive(QStringLiteral("t-own")), WriteResult::saved); // demo mode alone, without read-only
                ASSERT_FALSE(ReadOnlyMode::active());
                demo.emplace();
            }
            if (mode == Mode::readOnlyTrusted)
                trusted.emplace();
            const bool refused = mode == Mode::demo ? row.refusedInDemo
                : mode == Mode::readOnly            ? row.refusedInReadOnly
                                                    : false;
            // Taken after the mode is set up, so the switch to t-own is part of the starting state
            // and not seen as a change.
            const auto before = snapshot();
            const WriteResult result = row.run();
            if (refused) {
                EXPECT_EQ(result, WriteResult::refused) << row.operation;
                EXPECT_EQ(snapshot(), before) << row.operation;
                EXPECT_EQ(changeSignals, 0) << row.operation;
                EXPECT_EQ(reschedules, 0) << row.operation;
                EXPECT_TRUE(trashed.isEmpty()) << row.operation;
            } else {
                // For a permitted write only the result is checked, since its effects differ from
                // row to row.
                EXPECT_EQ(result, WriteResult::saved) << row.operation;
            }
        }
    }
};

TEST_F(StoreGuardTest, DemoModeRefusesEveryGuardedWrite)
{
    check(Mode::demo);
}

TEST_F(StoreGuardTest, FollowedTeamRefusesTeamDataWrites)
{
    check(Mode::readOnly);
}

TEST_F(StoreGuardTest, TrustedScopeLetsEveryWriteThrough)
{
    check(Mode::readOnlyTrusted);
}

TEST_F(StoreGuardTest, UnguardedStoresWriteInEveryMode)
{
    // SetUp has already left read-only mode active, so both modes hold at once while the guest
    // team list is written.
    DemoMode::Session demo;
    EXPECT_EQ(GuestTeamsService::add(follower("t-other")), WriteResult::saved);
    EXPECT_EQ(GuestTeamsService::remove(QStringLiteral("t-other")), WriteResult::saved);
}

} // namespace
