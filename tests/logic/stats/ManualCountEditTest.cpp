/*
 * Checks the correction of a statistics count by hand. An edit names a player, skill, rating and
 * set; applyTo adds or removes matching actions until the match has the wanted count, and commit
 * also saves the match and reports an outcome. Each test starts with an open store and a fixture
 * match of 21 actions that has not been saved. Actions are listed both per player and in
 * allActions, so the tests look at both sides after an edit.
 */
#include "logic/stats/ManualCountEdit.h"

#include "core/Clock.h"
#include "logic/persistence/DatabaseManager.h"
#include "logic/persistence/StoreTestFixture.h"
#include "logic/persistence/TeamsService.h"
#include "logic/stats/StatsEngine.h"
#include "logic/stats/StatsFixtureMatch.h"

#include <algorithm>

namespace {

using S = Skill;
using E = Evaluation;
using statsfixture::kBianchi;
using statsfixture::kRossi;

class ManualCountEditTest : public StoreTest {
protected:
    // The base class goes first because the database is opened on what it prepares. A failed
    // ASSERT here keeps the test body from running.
    void SetUp() override
    {
        StoreTest::SetUp();
        ASSERT_TRUE(DatabaseManager::init());
        // The match is linked to this team below, and the read-only test depends on that link.
        ASSERT_EQ(TeamsService::replaceAll({ team("t1", "Volley KELM") }, QStringLiteral("t1")), WriteResult::saved);
        match = statsfixture::match();
        match.teamId = QStringLiteral("t1");
    }

    void TearDown() override
    {
        // Undoes SetUp in reverse order. The test of a failed save has already closed the database
        // by then, so this is a second close.
        DatabaseManager::close();
        StoreTest::TearDown();
    }

    // Every action of the match as (player, set, skill, rating, time) in the order of allActions.
    static std::vector<std::tuple<qint64, int, S, E, qint64>> snapshotOf(const Match& m)
    {
        // Copies plain values. Kept pointers would refer to the same action objects, and a change
        // to one of them would go unnoticed when comparing before with after.
        std::vector<std::tuple<qint64, int, S, E, qint64>> out;
        for (const ActionPtr& a : m.allActions)
            out.emplace_back(a->playerId, a->setId, a->skill, a->evaluation, a->timestamp.toMicrosSinceEpoch());
        return out;
    }

    // The actions not matching the corrected player, skill, rating and set.
    static std::vector<std::tuple<qint64, int, S, E, qint64>> othersOf(const Match& m, const ManualCountEdit& edit)
    {
        // Taken before and after an edit, this list must be identical, which proves that other
        // actions were neither changed, dropped nor reordered.
        auto all = snapshotOf(m);
        std::erase_if(all, [&](const auto& t) {
            return std::get<0>(t) == edit.playerId && std::get<1>(t) == edit.setNumber && std::get<2>(t) == edit.skill
                && std::get<3>(t) == edit.rating;
        });
        return all;
    }

    // Has no id until it is first saved, so a test can tell from the id whether a save took place.
    Match match;
};

TEST(ManualCountEditParse, DigitsOnlyUpToThree)
{
    // "007" is three digits and reads as 7, while "1000" is too long. Signs, spaces and points are
    // refused rather than skipped, and so are digits of other scripts, which QChar::isDigit would
    // accept.
    const std::pair<const char*, std::optional<int>> cases[] = {
        { "0", 0 }, { "7", 7 }, { "007", 7 }, { "999", 999 }, { "", std::nullopt }, { "1000", std::nullopt },
        { "12a", std::nullopt }, { "-1", std::nullopt }, { "+5", std::nullopt }, { " 5", std::nullopt },
        { "5 ", std::nullopt }, { "1.0", std::nullopt }, { "\xd9\xa3", std::nullopt }, // Arabic-Indic 3
    };
    for (const auto& [typed, expected] : cases)
        EXPECT_EQ(ManualCountEdit::parseCount(QString::fromUtf8(typed)), expected) << typed;
}

TEST_F(ManualCountEditTest, LoweringACountRemovesTheNewestAndKeepsTheOldestWithTheirData)
{
    Player& rossi = *match.playerById(kRossi);
    // The fixture has two perfect attacks of Rossi in set 1. The three added here, one second
    // apart, bring them to five.
    DateTime t = match.date.addSecs(3000);
    for (int i = 0; i < 3; ++i) { // five perfect attacks in set 1 in all
        VolleyballAction a;
        a.skill = S::attack;
        a.evaluation = E::perfect;
        a.playerId = kRossi;
        a.setId = 1;
        a.timestamp = t.addSecs(i);
        match.addAction(a);
    }
    // Give the oldest ones recognisable data.
    int zone = 1;
    // The loop variable is a shared pointer, so writing through it changes the actions of the
    // match. The five perfect attacks get zones 1 to 5 from oldest to newest.
    for (const ActionPtr& a : rossi.getActions(S::attack, 1)) {
        if (a->evaluation != E::perfect)
            continue;
        a->zone = zone;
        a->rotationIndex = zone - 1;
        a->videoSeconds = 100 + zone;
        a->trajectory = Trajectory { 0.1, 0.2, 0.3, 0.4 };
        ++zone;
    }
    ASSERT_EQ(rossi.count(S::attack, E::perfect, 1), 5);
    const ManualCountEdit edit { kRossi, S::attack, E::perfect, 1 };
    // Has to be taken after the setup above and before the edit, or the comparison would include
    // changes made by the test itself.
    const auto others = othersOf(match, edit);

    ASSERT_TRUE(edit.applyTo(match, 3));
    const auto kept = rossi.getActions(S::attack, 1);
    std::vector<int> zones;
    for (const ActionPtr& a : kept)
        if (a->evaluation == E::perfect) {
            // Each perfect attack was given a zone above, so the optional has a value here.
            zones.push_back(*a->zone);
            EXPECT_EQ(a->videoSeconds, 100 + *a->zone);
            EXPECT_TRUE(a->trajectory.has_value());
        }
    // Going from five to three must drop zones 4 and 5, the newest. The data of the kept ones
    // shows that they are the old actions and not new bare ones.
    EXPECT_EQ(zones, (std::vector<int> { 1, 2, 3 }));
    EXPECT_EQ(othersOf(match, edit), others);
    EXPECT_EQ(match.allActions.size(), 21u + 3u - 2u);
}

TEST_F(ManualCountEditTest, RaisingACountAddsBareActionsStampedNowAtTheEnd)
{
    const ManualCountEdit edit { kRossi, S::attack, E::perfect, 1 };
    const auto others = othersOf(match, edit);
    ASSERT_EQ(match.playerById(kRossi)->count(S::attack, E::perfect, 1), 2);

    ASSERT_TRUE(edit.applyTo(match, 4));

    EXPECT_EQ(match.playerById(kRossi)->count(S::attack, E::perfect, 1), 4);
    EXPECT_EQ(othersOf(match, edit), others);
    ASSERT_EQ(match.allActions.size(), 23u);
    // The match had 21 actions, so the two added ones must be at indexes 21 and 22.
    for (size_t i = 21; i < 23; ++i) {
        const VolleyballAction& a = *match.allActions[i];
        // Both new actions carry the same fixed time, so only their place in the list orders them.
        EXPECT_EQ(a.timestamp.toMicrosSinceEpoch(), kTestNowMicros);
        EXPECT_EQ(a.skill, S::attack);
        EXPECT_EQ(a.evaluation, E::perfect);
        EXPECT_EQ(a.playerId, kRossi);
        EXPECT_EQ(a.setId, 1);
        EXPECT_FALSE(a.netTouch);
        // Tests whether the optional fields are present, so even a zone of 0 would fail: a count
        // typed by hand says nothing about such details.
        EXPECT_FALSE(a.zone || a.rotationIndex || a.trajectory || a.trajectory2 || a.serveType || a.videoSeconds);
    }
    // The player's list and allActions hold the same objects.
    for (const ActionPtr& a : match.playerById(kRossi)->actions)
        EXPECT_NE(std::find(match.allActions.begin(), match.allActions.end(), a), match.allActions.end());

    // The table follows.
    const StatsSectionFigures set1 = StatsEngine::section(match.players, 1, match.sets);
    // The figures are computed from the players' lists, so this would fail if the new actions had
    // only reached allActions.
    EXPECT_EQ(set1.players[0].count(S::attack, E::perfect), 4);
    EXPECT_EQ(set1.team.totalPoints, 6);
}

TEST_F(ManualCountEditTest, ZeroRemovesEveryMatchingActionAndNothingElse)
{
    const ManualCountEdit edit { kBianchi, S::reception, E::perfect, 1 };
    const auto others = othersOf(match, edit);
    ASSERT_TRUE(edit.applyTo(match, 0));
    EXPECT_EQ(match.playerById(kBianchi)->count(S::reception, E::perfect, 1), 0);
    // The full snapshot equals the earlier one without the matching actions, so nothing else was
    // lost or moved.
    EXPECT_EQ(snapshotOf(match), others);
}

TEST_F(ManualCountEditTest, TheCurrentCountChangesNoActionButIsSaved)
{
    ASSERT_EQ(DatabaseManager::saveMatch(match), WriteResult::saved);
    const std::vector<ActionPtr> before = match.allActions;
    // The save above may have sent a signal of its own; resetting the counter leaves only the one
    // from commit.
    changeSignals = 0;
    const ManualCountEdit edit { kRossi, S::serve, E::plus, 1 };
    EXPECT_EQ(edit.commit(match, 1), ManualCountEdit::Outcome::saved);
    // Compares pointers, so the same objects must still be there in the same order, not just equal
    // ones.
    EXPECT_EQ(match.allActions, before);
    EXPECT_EQ(changeSignals, 1);
}

TEST_F(ManualCountEditTest, CommitStoresTheCorrectedMatchWhole)
{
    const ManualCountEdit edit { kBianchi, S::serve, E::error, 2 };
    EXPECT_EQ(edit.commit(match, 3), ManualCountEdit::Outcome::saved);
    ASSERT_TRUE(match.id.has_value()); // a new match got its row
    const auto stored = DatabaseManager::getMatch(*match.id);
    ASSERT_TRUE(stored.has_value());
    EXPECT_EQ(stored->playerById(kBianchi)->count(S::serve, E::error, 2), 3);
    // Reads the match back from the database, so this also checks that the order of the actions
    // survives storing.
    EXPECT_EQ(snapshotOf(*stored), snapshotOf(match));

    // A second correction updates the same row instead of inserting another.
    EXPECT_EQ((ManualCountEdit { kBianchi, S::serve, E::error, 2 }.commit(match, 0)), ManualCountEdit::Outcome::saved);
    // commit must have put the new id into the match; without it the second correction would have
    // been stored as another match.
    EXPECT_EQ(DatabaseManager::getAllMatches().size(), 1u);
    EXPECT_EQ(DatabaseManager::getMatch(*match.id)->playerById(kBianchi)->count(S::serve, E::error, 2), 0);
}

TEST_F(ManualCountEditTest, ReadOnlyCopyIsNeverChanged)
{
    // The order matters: the match is saved while writing is still allowed, and adding the
    // followed team then turns read-only mode on.
    ASSERT_EQ(DatabaseManager::saveMatch(match), WriteResult::saved);
    ASSERT_EQ(GuestTeamsService::add(follower("t1")), WriteResult::saved);
    ASSERT_TRUE(ReadOnlyMode::active());
    const auto before = snapshotOf(match);
    EXPECT_EQ(
        (ManualCountEdit { kRossi, S::serve, E::perfect, 1 }.commit(match, 9)), ManualCountEdit::Outcome::refused);
    // The refusal has to come before the edit is applied, so neither the match in memory nor the
    // stored one differs.
    EXPECT_EQ(snapshotOf(match), before);
    EXPECT_EQ(snapshotOf(*DatabaseManager::getMatch(*match.id)), before);
}

TEST_F(ManualCountEditTest, FailedSaveKeepsTheCorrectionInMemory)
{
    // With the database closed the save cannot succeed, while the edit itself still can.
    DatabaseManager::close();
    EXPECT_EQ(
        (ManualCountEdit { kRossi, S::serve, E::perfect, 1 }.commit(match, 4)), ManualCountEdit::Outcome::saveFailed);
    // Unlike a refusal, a failed save does not roll the edit back.
    EXPECT_EQ(match.playerById(kRossi)->count(S::serve, E::perfect, 1), 4);
}

TEST_F(ManualCountEditTest, DemoModeChangesOnlyTheMatchInMemory)
{
    DemoMode::Session demo;
    // The outcome is saved although nothing is stored; the missing id below shows that the match
    // got no row.
    EXPECT_EQ((ManualCountEdit { kRossi, S::serve, E::perfect, 1 }.commit(match, 2)), ManualCountEdit::Outcome::saved);
    EXPECT_EQ(match.playerById(kRossi)->count(S::serve, E::perfect, 1), 2);
    EXPECT_FALSE(match.id.has_value());
}

TEST_F(ManualCountEditTest, UnknownPlayerOrCountOutOfRangeChangesNothing)
{
    const auto before = snapshotOf(match);
    EXPECT_EQ((ManualCountEdit { 99, S::serve, E::perfect, 1 }.commit(match, 2)), ManualCountEdit::Outcome::invalid);
    // parseCount already stops at three digits, but applyTo checks the range 0 to 999 itself, for
    // callers that do not pass through the parser.
    EXPECT_FALSE((ManualCountEdit { kRossi, S::serve, E::perfect, 1 }.applyTo(match, 1000)));
    EXPECT_FALSE((ManualCountEdit { kRossi, S::serve, E::perfect, 1 }.applyTo(match, -1)));
    EXPECT_EQ(snapshotOf(match), before);
    // The invalid commit must not have saved the unchanged match either.
    EXPECT_FALSE(match.id.has_value());
}

} // namespace
