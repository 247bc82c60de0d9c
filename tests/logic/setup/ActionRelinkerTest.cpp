#include "logic/setup/ActionRelinker.h"

#include <gtest/gtest.h>

namespace {

ActionPtr action(qint64 playerId, int second, Skill skill = Skill::attack)
{
    auto a = std::make_shared<VolleyballAction>();
    a->skill = skill;
    a->evaluation = Evaluation::plus;
    a->playerId = playerId;
    a->timestamp = DateTime::fromParts(2025, 11, 14, 20, 0, second);
    a->setId = 2;
    a->zone = 4;
    a->rotationIndex = 3;
    a->videoSeconds = 61;
    a->extra = Json::object({ { "future", 1 } });
    return a;
}

Player withActions(qint64 id, const char* name, int number, int count, int unread = 0)
{
    Player p(id, QString::fromUtf8(name), number);
    for (int i = 0; i < count; ++i)
        p.actions.push_back(action(id, i));
    for (int i = 0; i < unread; ++i)
        p.unreadActions.push_back(Json::object({ { "skill", 9 } }));
    return p;
}

TEST(ActionRelinkerTest, PlayersThatStayKeepTheirActions)
{
    const std::vector<Player> stored { withActions(1, "Rossi", 7, 2), withActions(2, "Bianchi", 9, 1) };
    std::vector<Player> roster = stored;
    const RelinkResult result = ActionRelinker::relink(stored, roster);
    EXPECT_FALSE(result.anyLost());
    EXPECT_EQ(roster[0].actions.size(), 2u);
    EXPECT_EQ(roster[1].actions.size(), 1u);
}

TEST(ActionRelinkerTest, ANewPlayerWithTheNumberTakesTheActionsOverAndTheRestIsReported)
{
    const std::vector<Player> stored { withActions(1, "Rossi", 7, 2, 1), withActions(2, "Bianchi", 9, 3),
        withActions(3, "Verdi", 4, 0) };
    // #7 removed and typed in again, #9 removed for good, #4 (no actions) removed.
    std::vector<Player> roster { Player(50, QStringLiteral("Rossi A."), 7) };

    const RelinkResult result = ActionRelinker::relink(stored, roster);

    ASSERT_EQ(roster[0].actions.size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        const VolleyballAction& moved = *roster[0].actions[i];
        const VolleyballAction& original = *stored[0].actions[i];
        EXPECT_NE(&moved, &original);
        EXPECT_EQ(moved.playerId, 50);
        VolleyballAction expected = original;
        expected.playerId = 50;
        EXPECT_EQ(moved, expected); // every other field, extra keys too
    }
    EXPECT_EQ(roster[0].unreadActions.size(), 1u);
    EXPECT_EQ(result.lostActions, 3);
    EXPECT_EQ(result.lostLabels, QStringList { QStringLiteral("#9 Bianchi") });
}

TEST(ActionRelinkerTest, ActionsThatATakerCannotHoldAreCountedAsLost)
{
    // Two stored players with one number (an older roster) and one new #7: the first
    // hands its actions over, the second finds the taker holding actions already.
    const std::vector<Player> stored { withActions(1, "Rossi", 7, 2), withActions(2, "Rosso", 7, 3, 2) };
    std::vector<Player> roster { Player(50, QStringLiteral("Nuova"), 7) };

    const RelinkResult result = ActionRelinker::relink(stored, roster);

    EXPECT_EQ(roster[0].actions.size(), 2u);
    EXPECT_EQ(roster[0].unreadActions.size(), 2u); // the first had no unread ones to give
    EXPECT_EQ(result.lostActions, 3);
    EXPECT_EQ(result.lostLabels, QStringList { QStringLiteral("#7 Rosso") });
}

TEST(ActionRelinkerTest, AStayingPlayerDoesNotAbsorbAnotherPlayersActions)
{
    // #9 stayed with its own actions; removed #5 had changed its number to 9 in an
    // older roster, so its actions find #9 busy.
    const std::vector<Player> stored { withActions(1, "Nove", 9, 1), withActions(2, "Cinque", 9, 2) };
    std::vector<Player> roster { stored[0] };
    const RelinkResult result = ActionRelinker::relink(stored, roster);
    EXPECT_EQ(roster[0].actions.size(), 1u);
    EXPECT_EQ(result.lostActions, 2);
    EXPECT_EQ(result.lostLabels, QStringList { QStringLiteral("#9 Cinque") });
}

} // namespace
