/*
 * Checks counting and deleting everything filed under one team, across the match database and the
 * stores for events, sheets and teams. With the second argument true, a deletion first puts a copy
 * of the team and its data into the trash, and nothing is removed if that copy fails. The data
 * then goes step by step with the team itself last, so a later failure leaves the earlier
 * deletions in place. SetUp makes t2 the active team, which the read-only and active-team cases
 * rely on.
 */
#include "logic/persistence/TeamDataService.h"

#include "TrashTestFixture.h"

namespace {

class TeamDataServiceTest : public TrashStoreTest {
protected:
    void SetUp() override
    {
        TrashStoreTest::SetUp();
        EXPECT_EQ(TeamsService::replaceAll({ team("t1", "Lions"), team("t2", "Bears") }, QStringLiteral("t2")), WriteResult::saved);
        // The last argument is the team a match is filed under: two for t2 and one for t1. "Owls"
        // appears as opponent of both, so counting must go by team id and not by name.
        savedMatch("Bears", "Wolves", 10, "t2");
        savedMatch("Bears", "Owls", 4, "t2");
        savedMatch("Lions", "Owls", 5, "t1");
        EXPECT_EQ(TrainingSheetService::saveSheets({ sheet("s1", "t2"), sheet("s2", "t1") }), WriteResult::saved);
        EXPECT_EQ(TrainingSheetService::saveCatalog({ exercise("c1", "Bagher") }), WriteResult::saved);
    }
};

TEST_F(TeamDataServiceTest, CountsTheRecordsFiledUnderTheTeam)
{
    // The fields are events, matches and sheets, in that order. t2 has no event yet, two matches
    // and the sheet s1.
    EXPECT_EQ(TeamDataService::counts(QStringLiteral("t2")), (TeamDataCounts { 0, 2, 1 }));
    EXPECT_EQ(ScheduleService::saveAll({ event("ev1", "t1"), event("ev2", "t1") }), WriteResult::saved);
    EXPECT_EQ(TeamDataService::counts(QStringLiteral("t1")), (TeamDataCounts { 2, 1, 1 }));
    EXPECT_EQ(TeamDataService::counts(QStringLiteral("nobody")), (TeamDataCounts { 0, 0, 0 }));
}

TEST_F(TeamDataServiceTest, DeletesTheTeamWithItsDataAndMovesTheActiveTeam)
{
    EXPECT_EQ(ScheduleService::saveAll({ event("ev1", "t2"), event("ev3", "t1") }), WriteResult::saved);
    // The saves so far have raised the counter, so it is zeroed to count the deletion alone.
    changeSignals = 0;
    ASSERT_EQ(TeamDataService::deleteTeamAndData(QStringLiteral("t2")), WriteResult::saved);
    EXPECT_EQ(teamIds(), QStringList { "t1" });
    // The deleted team was the active one, so the remaining t1 has to take its place.
    EXPECT_EQ(TeamsService::activeId(), QStringLiteral("t1"));
    EXPECT_TRUE(matchesOf(QStringLiteral("t2")).empty());
    EXPECT_EQ(matchesOf(QStringLiteral("t1")).size(), 1u);
    EXPECT_EQ(idsOf(ScheduleService::load()), QStringList { "ev3" });
    EXPECT_EQ(idsOf(TrainingSheetService::loadSheets()), QStringList { "s2" });
    EXPECT_EQ(idsOf(TrainingSheetService::loadCatalog()), QStringList { "c1" }); // shared by all teams
    EXPECT_TRUE(TrashService::rawEntries().isEmpty()); // no trash asked for, and none per match
    EXPECT_GE(changeSignals, 2); // one per deleted match at least
}

TEST_F(TeamDataServiceTest, TeamWithoutDataStillLeavesATrashItem)
{
    EXPECT_EQ(TeamsService::save(team("t3", "Empty")), WriteResult::saved);
    ASSERT_EQ(TeamDataService::deleteTeamAndData(QStringLiteral("t3"), true), WriteResult::saved);
    // The trash item is made from the team itself, even when all three counts are zero.
    const auto entries = TrashService::list();
    ASSERT_EQ(entries.size(), 1);
    EXPECT_EQ(entries[0].title, QStringLiteral("Empty"));
    EXPECT_EQ(
        (TeamDataCounts { entries[0].events, entries[0].matches, entries[0].sheets }), (TeamDataCounts { 0, 0, 0 }));
    // The payload keeps its empty lists, so its shape does not depend on whether the team had
    // data.
    EXPECT_EQ(json::dump(*TrashService::readPayload(entries[0].id)),
        R"({"team":{"id":"t3","teamName":"Empty","players":[]},"matches":[],"events":[],"sheets":[]})");
}

TEST_F(TeamDataServiceTest, DataFiledUnderAnUnknownTeamIsDeletedWithoutTrashItem)
{
    // No team t9 exists. Its match and event are still deleted, but without a team there is no
    // trash item, although one is asked for.
    savedMatch("Ghosts", "Owls", 6, "t9");
    EXPECT_EQ(ScheduleService::saveAll({ event("ev9", "t9") }), WriteResult::saved);
    ASSERT_EQ(TeamDataService::deleteTeamAndData(QStringLiteral("t9"), true), WriteResult::saved);
    EXPECT_TRUE(matchesOf(QStringLiteral("t9")).empty());
    EXPECT_TRUE(ScheduleService::load().isEmpty());
    EXPECT_TRUE(TrashService::rawEntries().isEmpty());
    EXPECT_EQ(teamIds(), (QStringList { "t1", "t2" }));
}

TEST_F(TeamDataServiceTest, NothingIsDeletedWhenTheTrashCopyCannotBeWritten)
{
    EXPECT_EQ(ScheduleService::saveAll({ event("ev1", "t2") }), WriteResult::saved);
    const auto before = all();
    // Matches are counted through DatabaseManager, apart from the comparison of the stored
    // preferences.
    const auto matchesBefore = DatabaseManager::getAllMatches().size();
    // Only keys with the payload prefix fail, so any deletion that ran before the copy would
    // succeed and show up in the checks below.
    store->failsKey = [](const QString& key) { return key.startsWith(TrashService::kPayloadPrefix); };
    EXPECT_EQ(TeamDataService::deleteTeamAndData(QStringLiteral("t2"), true), WriteResult::failed);
    store->failsKey = nullptr;
    EXPECT_EQ(all(), before);
    EXPECT_EQ(DatabaseManager::getAllMatches().size(), matchesBefore);
}

TEST_F(TeamDataServiceTest, AFailingStepStopsAndIsReported)
{
    EXPECT_EQ(ScheduleService::saveAll({ event("ev1", "t2") }), WriteResult::saved);
    // Lets the steps before the sheets succeed and makes the rewrite of the sheet list fail.
    store->failsKey = [](const QString& key) { return key == QStringLiteral("training_sheets_v1"); };
    EXPECT_EQ(TeamDataService::deleteTeamAndData(QStringLiteral("t2")), WriteResult::failed);
    EXPECT_TRUE(matchesOf(QStringLiteral("t2")).empty()); // done before the failing step
    EXPECT_TRUE(ScheduleService::load().isEmpty());
    // The team goes last, so after a failure it is still listed and the deletion can be asked for
    // again.
    EXPECT_EQ(teamIds(), (QStringList { "t1", "t2" })); // not reached
}

TEST_F(TeamDataServiceTest, RefusedWhileAFollowedTeamIsActiveUnlessTrusted)
{
    EXPECT_EQ(GuestTeamsService::add(follower("t2")), WriteResult::saved);
    const auto before = all();
    // t2 is the followed team, yet deleting t1 is refused as well: what counts is which team is
    // active, not which one is deleted.
    EXPECT_EQ(TeamDataService::deleteTeamAndData(QStringLiteral("t1"), true), WriteResult::refused);
    EXPECT_EQ(all(), before);
    EXPECT_EQ(matchesOf(QStringLiteral("t1")).size(), 1u);

    // The same kind of call goes through inside the suspended scope, even for the followed team
    // itself.
    ReadOnlyMode::suspendDuring(
        [] { EXPECT_EQ(TeamDataService::deleteTeamAndData(QStringLiteral("t2")), WriteResult::saved); });
    EXPECT_EQ(teamIds(), QStringList { "t1" });
    EXPECT_TRUE(matchesOf(QStringLiteral("t2")).empty());
    EXPECT_EQ(idsOf(TrainingSheetService::loadSheets()), QStringList { "s2" });

    // With t2 gone the active team is no longer a followed one, so this refusal comes from demo
    // mode alone.
    DemoMode::Session demo;
    EXPECT_EQ(TeamDataService::deleteTeamAndData(QStringLiteral("t1")), WriteResult::refused);
}

TEST_F(TeamDataServiceTest, UnreadableSheetsStayWhenTheTeamsLastSheetGoes)
{
    // Replaces the list from SetUp, so s1 is the only sheet and its removal leaves no readable
    // one.
    EXPECT_EQ(TrainingSheetService::saveSheets({ sheet("s1", "t2") }), WriteResult::saved);
    Json list = *json::parse(stored(QStringLiteral("training_sheets_v1")));
    // A number as title makes the entry unreadable as a sheet. It is added to the stored text
    // directly, since the service only takes proper sheets.
    list.push_back(Json::object({ { "id", "bad" }, { "title", 7 } }));
    store->setString(QStringLiteral("training_sheets_v1"), json::dump(list));

    ASSERT_EQ(TeamDataService::deleteTeamAndData(QStringLiteral("t2"), true), WriteResult::saved);
    EXPECT_TRUE(TrainingSheetService::loadSheets().isEmpty());
    // The list is not simply dropped once its last readable sheet goes; the unreadable entry stays
    // as it was written.
    EXPECT_EQ(stored(QStringLiteral("training_sheets_v1")), R"([{"id":"bad","title":7}])");
    // Only s1 counts as the team's sheet; the unreadable entry is not included.
    EXPECT_EQ(TrashService::list().at(0).sheets, 1);
}

} // namespace
