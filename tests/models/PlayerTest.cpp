/*
 * Checks a volleyball player's action list and the figures drawn from it, over the whole match or
 * for one set. The helper add() pushes shared action objects straight into the player's list, so a
 * Match that owns the player sees them only once syncAllActionsFromPlayers() has run. Later tests
 * cover manual count edits, JSON entries that cannot be read, and copying. Timestamps of new
 * actions are compared with Clock::now(), which the tests move by hand.
 */
#include "models/Match.h"
#include "models/Player.h"

#include "core/Clock.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

namespace {

class PlayerTest : public VkTest {
protected:
    // Adds an action stamped `minute` minutes after 20:00.
    static ActionPtr add(Player& p, Skill s, Evaluation e, int set, int minute)
    {
        // The returned pointer is the same object that sits in the list, so a test can later check
        // by identity which action survived.
        auto a = std::make_shared<VolleyballAction>();
        a->skill = s;
        a->evaluation = e;
        a->setId = set;
        a->playerId = p.id;
        a->timestamp = DateTime::fromParts(2025, 11, 14, 20, minute);
        p.actions.push_back(a);
        return a;
    }
};

TEST_F(PlayerTest, StatisticsOfASmallPlayer)
{
    Player p(10, QStringLiteral("Anna"), 7, {QStringLiteral("Banda")});
    using S = Skill;
    using E = Evaluation;
    // Serve: 2 perfect, 1 error, 1 minus (set 1 and 2).
    add(p, S::serve, E::perfect, 1, 1);
    add(p, S::serve, E::error, 1, 2);
    add(p, S::serve, E::minus, 2, 3);
    add(p, S::serve, E::perfect, 2, 4);
    // Reception: perfect is no point; one error.
    add(p, S::reception, E::perfect, 1, 5);
    add(p, S::reception, E::error, 2, 6);
    // Attack: 1 kill, 1 plus. Block: 1 point.
    add(p, S::attack, E::perfect, 1, 7);
    add(p, S::attack, E::plus, 1, 8);
    add(p, S::block, E::perfect, 2, 9);

    EXPECT_EQ(p.total(S::serve), 4);
    EXPECT_EQ(p.count(S::serve, E::perfect), 2);
    // Efficiency fits (perfect - error) / total: (2 - 1) / 4 = 0.25.
    EXPECT_DOUBLE_EQ(p.efficiency(S::serve), 0.25);
    // Efficacy ignores errors and fits (perfect + plus) / total: (2 + 0) / 4 = 0.5.
    EXPECT_DOUBLE_EQ(p.efficacy(S::serve), 0.5);
    EXPECT_EQ(p.points(), 4);  // 2 aces, 1 kill, 1 block
    EXPECT_EQ(p.errors(), 2);  // serve and reception
    // The plus counts here as well: (1 + 1) / 2 = 1.0, although only the perfect attack is a
    // point.
    EXPECT_DOUBLE_EQ(p.efficacy(S::attack), 1.0);
    EXPECT_DOUBLE_EQ(p.efficiency(S::reception), 0.0);

    // Per set.
    EXPECT_EQ(p.total(S::serve, 1), 2);
    // One perfect and one error in set 1 cancel out: (1 - 1) / 2 = 0.
    EXPECT_DOUBLE_EQ(p.efficiency(S::serve, 1), 0.0);
    // The points of set 2 are the serve at minute 4 and the block at minute 9.
    EXPECT_EQ(p.points(2), 2);
    EXPECT_EQ(p.errors(1), 1);
    EXPECT_EQ(p.getActions(S::serve, 2).size(), 2u);
    EXPECT_EQ(p.getActions(S::serve, 2)[0]->evaluation, E::minus);  // list order

    // A skill without actions.
    Player empty(11, QStringLiteral("B"), 8);
    // With no actions the divisor is zero; the result must be a plain 0.0, since NaN would not
    // compare equal.
    EXPECT_EQ(empty.efficiency(S::block), 0.0);
    EXPECT_EQ(empty.efficacy(S::block), 0.0);
    // The only block belongs to set 2, so filtering on set 1 leaves a total of zero even for a
    // player who has blocks.
    EXPECT_DOUBLE_EQ(p.efficiency(S::block, 1), 0.0);
}

TEST_F(PlayerTest, RolesMarkLiberosAndMiddles)
{
    EXPECT_TRUE(Player(1, {}, 1, {QStringLiteral("Libero")}).isLibero());
    // One matching role among several is enough.
    EXPECT_TRUE(Player(1, {}, 1, {QStringLiteral("Banda"), QStringLiteral("Centrale")}).isMiddle());
    // Role words are matched with their exact case.
    EXPECT_FALSE(Player(1, {}, 1, {QStringLiteral("centrale")}).isMiddle());
    EXPECT_FALSE(Player(1, {}, 1).isLibero());
}

TEST_F(PlayerTest, ManualCountKeepsTheOldestAndStampsNewOnesNow)
{
    Match m;
    m.players.emplace_back(10, QStringLiteral("Anna"), 7);
    // This reference points into the players vector, so adding another player after this line
    // could leave it dangling.
    Player& p = m.players[0];
    // Listed out of time order: the oldest is the middle one.
    add(p, Skill::attack, Evaluation::plus, 1, 30);
    const auto oldest = add(p, Skill::attack, Evaluation::plus, 1, 10);
    add(p, Skill::attack, Evaluation::plus, 1, 20);
    const auto otherSet = add(p, Skill::attack, Evaluation::plus, 2, 5);
    m.syncAllActionsFromPlayers();

    // The third argument is the wanted count, the fourth the set. Set 1 holds actions at 20:30,
    // 20:10 and 20:20; a target of 1 keeps 20:10 and removes the other two, while set 2 is left
    // alone.
    p.setManualCount(Skill::attack, Evaluation::plus, 1, 1);
    ASSERT_EQ(p.actions.size(), 2u);
    EXPECT_EQ(p.actions[0], oldest);
    EXPECT_EQ(p.actions[1], otherSet);
    EXPECT_EQ(m.allActions.size(), 4u);  // only after the sync
    m.syncAllActionsFromPlayers();
    EXPECT_EQ(m.allActions.size(), 2u);

    // Moves the clock on by five seconds, so that the new stamps must come from the time of the
    // call.
    clock().setMicros(kTestNowMicros + 5000000);
    // One action is left in set 1, so a target of 3 appends two, at indices 2 and 3 after the kept
    // ones.
    p.setManualCount(Skill::attack, Evaluation::plus, 3, 1);
    ASSERT_EQ(p.actions.size(), 4u);
    for (size_t i = 2; i < 4; ++i) {
        const auto& added = *p.actions[i];
        EXPECT_EQ(added.timestamp, Clock::now());
        EXPECT_FALSE(added.timestamp.isUtc());
        EXPECT_EQ(added.playerId, 10);
        EXPECT_EQ(added.setId, 1);
        EXPECT_FALSE(added.netTouch || added.zone || added.trajectory || added.videoSeconds || added.serveType);
    }
    // Asking for the count that is already there changes nothing.
    p.setManualCount(Skill::attack, Evaluation::plus, 3, 1);
    EXPECT_EQ(p.actions.size(), 4u);
    // A negative target acts as zero and empties this skill and evaluation for set 1.
    p.setManualCount(Skill::attack, Evaluation::plus, -2, 1);
    EXPECT_EQ(p.count(Skill::attack, Evaluation::plus, 1), 0);
}

TEST_F(PlayerTest, RawActionsStayAfterTheReadableOnes)
{
    // Only the middle entry is readable: the first has its skill as a string, the last has no
    // evaluation or other fields.
    const Json in = Json::parse(
        R"({"id":3,"name":"P","number":4,"actions":[{"skill":"0","evaluation":0,"odd":true},)"
        R"({"skill":1,"evaluation":3,"timestamp":"2025-11-14T20:31:05.123","playerId":3,"setId":1},{"skill":9}]})");
    const Player p = Player::fromJson(in);
    EXPECT_EQ(p.actions.size(), 1u);
    EXPECT_EQ(p.unreadActions.size(), 2u);
    EXPECT_EQ(p.total(Skill::serve), 0);
    // Unreadable entries are written back unchanged, unknown keys included, but behind the
    // readable ones, so the first input entry comes out second.
    EXPECT_EQ(p.toJson().dump(),
              R"({"id":3,"name":"P","number":4,"actions":[)"
              R"({"skill":1,"evaluation":3,"timestamp":"2025-11-14T20:31:05.123","playerId":3,"setId":1},)"
              R"({"skill":"0","evaluation":0,"odd":true},{"skill":9}]})");
}

TEST_F(PlayerTest, CopiesDoNotShareActions)
{
    Player p(1, QStringLiteral("A"), 1);
    add(p, Skill::serve, Evaluation::perfect, 1, 1);
    // The list holds shared pointers, so a memberwise copy would let an edit in one player show up
    // in the other. Copy construction is tested here, assignment further down.
    Player copy = p;
    copy.actions[0]->evaluation = Evaluation::error;
    EXPECT_EQ(p.actions[0]->evaluation, Evaluation::perfect);
    copy = p;
    // Different addresses with equal contents prove that assignment cloned the action too.
    EXPECT_NE(copy.actions[0].get(), p.actions[0].get());
    EXPECT_EQ(*copy.actions[0], *p.actions[0]);
}

} // namespace
