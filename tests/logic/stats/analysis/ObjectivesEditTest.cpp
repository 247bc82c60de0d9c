/*
 * Runs ObjectivesEdit::commit against a database opened afresh for each test and checks its
 * effects in three places: the returned Outcome, the match in memory, and what the database and
 * the team default hold afterwards. The fixture stores one team and one match that belongs to it.
 * The tests then vary the two flags, the match or the state of the store. In an Outcome, an empty
 * save result means there was nothing to save, which is kept apart from refused and failed.
 */
#include "logic/stats/analysis/ObjectivesEdit.h"

#include "logic/persistence/DatabaseManager.h"
#include "logic/persistence/GuestTeamsService.h"
#include "logic/persistence/MatchObjectivesService.h"
#include "logic/persistence/TeamsService.h"
#include "logic/persistence/StoreTestFixture.h"
#include "logic/stats/analysis/AnalysisFixtureMatch.h"

#include <gtest/gtest.h>

namespace {

class ObjectivesEditTest : public StoreTest {
protected:
    void SetUp() override
    {
        StoreTest::SetUp();
        // A fatal failure in SetUp makes gtest skip the test body, so no test goes on with a
        // database that did not open.
        ASSERT_TRUE(DatabaseManager::init());
        ASSERT_EQ(TeamsService::replaceAll({team("t1", "Volley KELM")}, QStringLiteral("t1")), WriteResult::saved);
        match = analysisfixture::MatchBuilder().match;
        match.teamId = QStringLiteral("t1");
        // The save also gives match its id, which a freshly built match lacks and
        // storedObjectives() dereferences.
        ASSERT_EQ(DatabaseManager::saveMatch(match), WriteResult::saved);
        // A negative and a fractional bound: a stored copy that lost the sign or the decimals
        // would no longer equal edited.
        edited.serveEffMin = -5;
        edited.serveEffMax = 12.5;
        edited.receptionEffMin = 40;
        edited.attackEffMin = 30;
    }

    void TearDown() override
    {
        // The last test has already closed the database by this point, so close() has to bear a
        // second call.
        DatabaseManager::close();
        StoreTest::TearDown();
    }

    // Reads from the database, not from the match in memory. The result is empty both for a match
    // that is not found and for one without objectives.
    std::optional<MatchObjectives> storedObjectives() const
    {
        const std::optional<Match> stored = DatabaseManager::getMatch(*match.id);
        return stored ? stored->objectives : std::nullopt;
    }

    Match match;
    MatchObjectives edited;
};

TEST_F(ObjectivesEditTest, SavesTheMatchAndOnRequestTheTeamDefault)
{
    // The first flag asks for the team default to be saved too; the second marks combined
    // statistics, which have no stored match.
    const ObjectivesEdit::Outcome onlyMatch = ObjectivesEdit{edited, false, false}.commit(match);
    EXPECT_TRUE(onlyMatch.applied);
    EXPECT_EQ(onlyMatch.matchSave, WriteResult::saved);
    EXPECT_FALSE(onlyMatch.defaultSave.has_value());
    EXPECT_FALSE(onlyMatch.anyNotSaved());
    EXPECT_EQ(storedObjectives(), edited);
    EXPECT_FALSE(MatchObjectivesService::loadTeamDefault(QStringLiteral("t1")).has_value());

    const ObjectivesEdit::Outcome both = ObjectivesEdit{edited, true, false}.commit(match);
    EXPECT_EQ(both.defaultSave, WriteResult::saved);
    EXPECT_EQ(MatchObjectivesService::loadTeamDefault(QStringLiteral("t1")), edited);
}

TEST_F(ObjectivesEditTest, AFollowedTeamsCopyIsNeverChanged)
{
    ASSERT_EQ(GuestTeamsService::add(follower("t1")), WriteResult::saved);
    ASSERT_TRUE(ReadOnlyMode::active());
    // Taken after the guest team was added, so a difference at the end can only come from commit.
    const auto before = snapshot();
    const ObjectivesEdit::Outcome outcome = ObjectivesEdit{edited, true, false}.commit(match);
    EXPECT_FALSE(outcome.applied);
    EXPECT_FALSE(match.objectives.has_value());
    EXPECT_EQ(outcome.matchSave, WriteResult::refused);
    EXPECT_EQ(outcome.defaultSave, WriteResult::refused);
    EXPECT_TRUE(outcome.anyNotSaved());
    EXPECT_EQ(snapshot(), before);
    EXPECT_FALSE(storedObjectives().has_value());
}

TEST_F(ObjectivesEditTest, AMatchWithoutTeamHasNoDefaultToSave)
{
    // Only the copy in memory loses its team; the stored match still names t1.
    match.teamId.reset();
    const ObjectivesEdit::Outcome outcome = ObjectivesEdit{edited, true, false}.commit(match);
    EXPECT_FALSE(outcome.defaultSave.has_value());
    EXPECT_EQ(outcome.matchSave, WriteResult::saved);
}

TEST_F(ObjectivesEditTest, CombinedStatisticsChangeOnlyTheMatchInMemory)
{
    Match synthetic = analysisfixture::MatchBuilder().match;
    const size_t before = DatabaseManager::getAllMatches().size();
    const ObjectivesEdit::Outcome outcome = ObjectivesEdit{edited, true, true}.commit(synthetic);
    EXPECT_TRUE(outcome.applied);
    EXPECT_EQ(synthetic.objectives, edited);
    EXPECT_FALSE(outcome.matchSave.has_value());
    EXPECT_FALSE(outcome.defaultSave.has_value());
    EXPECT_FALSE(synthetic.id.has_value());
    EXPECT_EQ(DatabaseManager::getAllMatches().size(), before);
}

TEST_F(ObjectivesEditTest, RefusedAndFailedSavesAreReportedNotHidden)
{
    // A failing preference file: the match is stored, the default is not.
    prefs().setFailWrites(true);
    ObjectivesEdit::Outcome outcome = ObjectivesEdit{edited, true, false}.commit(match);
    EXPECT_EQ(outcome.matchSave, WriteResult::saved);
    EXPECT_EQ(outcome.defaultSave, WriteResult::failed);
    EXPECT_TRUE(outcome.anyNotSaved());
    prefs().setFailWrites(false);

    // Demo data: the match save is the demo's own (in memory), the team default is
    // refused instead of landing in the real preferences.
    {
        DemoMode::Session demo;
        outcome = ObjectivesEdit{edited, true, false}.commit(match);
    }
    EXPECT_EQ(outcome.defaultSave, WriteResult::refused);
    EXPECT_TRUE(outcome.anyNotSaved());
    EXPECT_FALSE(MatchObjectivesService::loadTeamDefault(QStringLiteral("t1")).has_value());

    // A closed database: the match keeps the values in memory, the save failed.
    DatabaseManager::close();
    MatchObjectives other = edited;
    // The earlier commits left edited in the match, so a different value is needed to show that
    // this commit changed it.
    other.attackEffMin = 20;
    outcome = ObjectivesEdit{other, false, false}.commit(match);
    EXPECT_TRUE(outcome.applied);
    EXPECT_EQ(match.objectives, other);
    EXPECT_EQ(outcome.matchSave, WriteResult::failed);
    EXPECT_TRUE(outcome.anyNotSaved());
}

} // namespace
