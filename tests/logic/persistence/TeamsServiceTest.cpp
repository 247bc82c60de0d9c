/*
 * Exercises the stored team list by putting raw JSON into the preferences, calling the service and
 * then checking both the returned teams and the stored text. Three keys work together: teams_v1
 * holds the list, active_team_id_v1 the chosen team, and teams_migrated_v1 records that the older
 * single-team key was dealt with. Reading falls back or skips where it must, while text that
 * cannot be read survives the next write. The inherited counters changeSignals and reschedules
 * show which operations announce themselves.
 */
#include "logic/persistence/TeamsService.h"

#include "StoreTestFixture.h"

namespace {

class TeamsServiceTest : public StoreTest {
protected:
    // Goes through loadAll, so an entry that cannot be read is missing here even while it is still
    // in the stored text.
    QStringList storedIds()
    {
        QStringList ids;
        for (const TeamProfile& t : TeamsService::loadAll())
            ids << t.id;
        return ids;
    }
};

TEST_F(TeamsServiceTest, LegacySingleTeamIsImportedOnce)
{
    // The old key holds a single object, not a list. The first load turns it into a list of one
    // and makes that team active.
    prefs().setString("team_profile_v1", R"({"id":"t-old","teamName":"Vecchia","players":[]})");
    const auto teams = TeamsService::loadAll();
    ASSERT_EQ(teams.size(), 1);
    EXPECT_EQ(teams[0].teamName, QStringLiteral("Vecchia"));
    EXPECT_EQ(prefs().getString("active_team_id_v1"), QStringLiteral("t-old"));
    EXPECT_EQ(prefs().getBool("teams_migrated_v1"), true);
    // The import copies and does not move: the old text stays under its key.
    EXPECT_TRUE(prefs().contains("team_profile_v1"));
    EXPECT_TRUE(text("teams_v1").contains("t-old"));
}

TEST_F(TeamsServiceTest, LegacyTeamIsIgnoredWhenTheListExistsOrUnreadable)
{
    // With both keys present the list wins and t-old is not merged into it, yet the migration
    // still counts as done.
    prefs().setString("teams_v1", R"([{"id":"t1","teamName":"A"}])");
    prefs().setString("team_profile_v1", R"({"id":"t-old","teamName":"Vecchia"})");
    EXPECT_EQ(storedIds(), QStringList { "t1" });
    EXPECT_EQ(prefs().getBool("teams_migrated_v1"), true);

    // Clearing also drops the migration flag, so the second half starts again from a store that
    // was never migrated.
    prefs().clear();
    prefs().setString("team_profile_v1", "not json");
    EXPECT_TRUE(TeamsService::loadAll().isEmpty());
    // The flag is set even though nothing could be imported, and the unreadable text is left as it
    // was.
    EXPECT_EQ(prefs().getBool("teams_migrated_v1"), true);
    EXPECT_EQ(prefs().getString("team_profile_v1"), QStringLiteral("not json"));
}

TEST_F(TeamsServiceTest, ActiveTeamFallsBackToTheFirstWithoutCorrectingTheStoredId)
{
    EXPECT_FALSE(TeamsService::loadActive().has_value());
    EXPECT_FALSE(TeamsService::activeId().has_value());
    prefs().setString("teams_v1", R"([{"id":"t1","teamName":"A"},{"id":"t2","teamName":"B"}])");
    EXPECT_EQ(TeamsService::activeId(), QStringLiteral("t1")); // no stored id
    prefs().setString("active_team_id_v1", "t2");
    EXPECT_EQ(TeamsService::activeId(), QStringLiteral("t2"));
    // An id that names no team is replaced by the first team's id in the answer only; the stored
    // key keeps "gone".
    prefs().setString("active_team_id_v1", "gone");
    EXPECT_EQ(TeamsService::loadActive()->id, QStringLiteral("t1"));
    EXPECT_EQ(prefs().getString("active_team_id_v1"), QStringLiteral("gone"));
}

TEST_F(TeamsServiceTest, CreateSaveRemoveAndTheirSignals)
{
    const auto a = TeamsService::create(QStringLiteral("Aquile"));
    ASSERT_TRUE(a.has_value());
    EXPECT_TRUE(a->id.startsWith(u't'));
    EXPECT_EQ(TeamsService::activeId(), a->id);
    const auto b = TeamsService::create(QStringLiteral("Lupi"));
    // Each created team becomes the active one, even when another team was active before.
    EXPECT_EQ(TeamsService::activeId(), b->id);
    EXPECT_EQ(changeSignals, 0);
    EXPECT_EQ(reschedules, 0);

    // Save matches by id: the renamed team keeps its first place, while t-new matches nothing and
    // goes to the end.
    EXPECT_EQ(TeamsService::save(a->copyWith({ .teamName = QStringLiteral("Aquile U18") })), WriteResult::saved);
    EXPECT_EQ(TeamsService::save(team("t-new", "Nuova")), WriteResult::saved); // appended
    EXPECT_EQ(storedIds(), (QStringList { a->id, b->id, "t-new" }));
    EXPECT_EQ(TeamsService::loadAll()[0].teamName, QStringLiteral("Aquile U18"));
    EXPECT_EQ(changeSignals, 2);
    EXPECT_EQ(reschedules, 2);

    // Deleting a team that is not active keeps the active id.
    EXPECT_EQ(TeamsService::remove(a->id), WriteResult::saved);
    EXPECT_EQ(TeamsService::activeId(), b->id);
    // Deleting the active team makes the first remaining one active.
    EXPECT_EQ(TeamsService::remove(b->id), WriteResult::saved);
    // Read straight from the key, because activeId() would answer t-new through its fallback even
    // if the key had not been rewritten.
    EXPECT_EQ(prefs().getString("active_team_id_v1"), QStringLiteral("t-new"));
    EXPECT_EQ(TeamsService::remove(QStringLiteral("t-new")), WriteResult::saved);
    // With no team left the key is removed, not blanked.
    EXPECT_FALSE(prefs().contains("active_team_id_v1"));
    EXPECT_EQ(changeSignals, 2); // deletions raise no change signal
    // Two saves and three removals make five.
    EXPECT_EQ(reschedules, 5);
}

TEST_F(TeamsServiceTest, ReplaceAllChoosesTheActiveTeam)
{
    EXPECT_EQ(TeamsService::replaceAll({ team("t1", "A"), team("t2", "B") }, QStringLiteral("t2")), WriteResult::saved);
    EXPECT_EQ(TeamsService::activeId(), QStringLiteral("t2"));
    // No given team is called t9, so the first one, t1, is stored as active. The raw key is
    // checked because activeId() falls back by itself.
    EXPECT_EQ(TeamsService::replaceAll({ team("t1", "A"), team("t2", "B") }, QStringLiteral("t9")), WriteResult::saved);
    EXPECT_EQ(prefs().getString("active_team_id_v1"), QStringLiteral("t1"));
    EXPECT_EQ(TeamsService::replaceAll({ team("t3", "C") }, std::nullopt), WriteResult::saved);
    EXPECT_EQ(prefs().getString("active_team_id_v1"), QStringLiteral("t3"));
    // An empty list has no team to activate, so the requested id is dropped together with the key.
    EXPECT_EQ(TeamsService::replaceAll({}, QStringLiteral("t3")), WriteResult::saved);
    EXPECT_FALSE(prefs().contains("active_team_id_v1"));
    EXPECT_EQ(prefs().getBool("teams_migrated_v1"), true);
    EXPECT_EQ(changeSignals, 0);
}

TEST_F(TeamsServiceTest, UnreadableEntryIsKeptAndWrittenBack)
{
    // The player number 7.0 makes t2 unreadable. t3 shows that a missing teamName does not.
    prefs().setString("teams_v1", R"([{"id":"t1","teamName":"A"},{"id":"t2","players":[{"number":7.0}]},{"id":"t3"}])");
    EXPECT_EQ(storedIds(), (QStringList { "t1", "t3" }));
    EXPECT_TRUE(TeamsService::lastReadPartial());
    EXPECT_TRUE(PersistenceHealth::hasPartialRead());
    EXPECT_EQ(PersistenceHealth::partialStores(), QStringList { "teams" });

    EXPECT_EQ(TeamsService::save(team("t3", "C")), WriteResult::saved);
    const Json stored = *json::parse(text("teams_v1"));
    ASSERT_EQ(stored.size(), 3u);
    // The readable teams are written first and the unreadable ones after them, so t3 moves from
    // place 2 to 1 and t2 from 1 to 2.
    EXPECT_EQ(stored[1]["teamName"], "C");
    // The entry goes back as it was read, with 7.0 not shortened to 7.
    EXPECT_EQ(json::dump(stored[2]), R"({"id":"t2","players":[{"number":7.0}]})");
    TeamsService::loadAll();
    EXPECT_TRUE(TeamsService::lastReadPartial());

    // Clearing drops the kept entry too, which ends the partial state.
    EXPECT_EQ(TeamsService::clear(), WriteResult::saved);
    EXPECT_FALSE(PersistenceHealth::hasPartialRead());
}

TEST_F(TeamsServiceTest, UnreadableTextIsCopiedAsideBeforeTheFirstWrite)
{
    // The text breaks off, so it does not parse at all and no single entry can be kept from it.
    prefs().setString("teams_v1", "[{\"id\":");
    EXPECT_TRUE(TeamsService::loadAll().isEmpty());
    EXPECT_TRUE(PersistenceHealth::hasPartialRead());
    EXPECT_FALSE(prefs().contains("teams_v1_corrupt")); // reading alone changes nothing

    ASSERT_TRUE(TeamsService::create(QStringLiteral("Nuova")).has_value());
    EXPECT_EQ(text("teams_v1_corrupt"), "[{\"id\":");
    EXPECT_EQ(TeamsService::loadAll().size(), 1);

    // A later, different unreadable text gets a copy of its own.
    prefs().setString("teams_v1", "garbage 2");
    // The first copy's key already holds another text, so this one goes to teams_v1_corrupt_2 and
    // neither is lost.
    EXPECT_EQ(TeamsService::save(team("t1", "A")), WriteResult::saved);
    EXPECT_EQ(text("teams_v1_corrupt"), "[{\"id\":");
    EXPECT_EQ(text("teams_v1_corrupt_2"), "garbage 2");

    // Clearing the teams leaves the copies.
    EXPECT_EQ(TeamsService::clear(), WriteResult::saved);
    // TrainingSheetService::clear differs here: it removes its copy as well.
    EXPECT_TRUE(prefs().contains("teams_v1_corrupt"));
    EXPECT_FALSE(prefs().contains("teams_v1"));
}

TEST_F(TeamsServiceTest, IdsMadeForRecordsWithoutOneAreStoredOnce)
{
    prefs().setString("teams_v1", R"([{"teamName":"A","players":[{"firstName":"x"}],"staff":[{"firstName":"y"}]}])");
    const auto first = TeamsService::loadAll();
    // Time moves between the reads, so ids made afresh from the clock would differ and the
    // comparison below would fail.
    clock().advanceSeconds(5);
    const auto second = TeamsService::loadAll();
    ASSERT_EQ(first.size(), 1);
    EXPECT_EQ(second, first);
    EXPECT_FALSE(first[0].id.isEmpty());
    EXPECT_FALSE(first[0].players[0].id.isEmpty());
    // The read itself writes the new ids back; that is what keeps them the same on later reads.
    EXPECT_TRUE(text("teams_v1").contains(first[0].players[0].id));
    EXPECT_TRUE(text("teams_v1").contains(first[0].staff[0].id));
}

TEST_F(TeamsServiceTest, WriteFailuresAreReported)
{
    // From here on writes are refused. Create reports this with an empty optional, the other calls
    // with failed.
    prefs().setFailWrites(true);
    EXPECT_FALSE(TeamsService::create(QStringLiteral("A")).has_value());
    EXPECT_EQ(TeamsService::save(team("t1", "A")), WriteResult::failed);
    EXPECT_EQ(TeamsService::replaceAll({ team("t1", "A") }, std::nullopt), WriteResult::failed);
    // Signals follow a successful write, so a refused one stays silent.
    EXPECT_EQ(changeSignals, 0);
    EXPECT_EQ(reschedules, 0);
}

} // namespace
