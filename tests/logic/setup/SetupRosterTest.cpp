/*
 * Covers the ways a setup roster gets its players: typed in one at a time, copied from the last
 * match, or copied from a team. Whatever the source, numbers stay unique, players are sorted by
 * number, and new ids count up from the clock value passed in, stepping over ids that are taken or
 * reserved. addPlayer changes the given roster and reports an outcome, while the two loaders
 * return a new list with the count of players they skipped.
 */
#include "logic/setup/SetupRoster.h"

#include <gtest/gtest.h>

namespace {

using Outcome = AddPlayerResult::Outcome;

// Keeps the roster's own order, so one comparison checks both the numbers and their sorting.
std::vector<int> numbersOf(const std::vector<Player>& players)
{
    std::vector<int> out;
    for (const Player& p : players)
        out.push_back(p.number);
    return out;
}

TEST(SetupRosterTest, AddingAPlayerChecksTheFieldsAndKeepsNumbersUnique)
{
    std::vector<Player> roster { Player(1, QStringLiteral("Bianchi"), 9) };
    const qint64 now = 5000;

    EXPECT_EQ(SetupRoster::addPlayer(roster, QStringLiteral("   "), QStringLiteral("4"), now, {}).outcome,
        Outcome::missingData);
    EXPECT_EQ(SetupRoster::addPlayer(roster, QStringLiteral("Rossi"), QStringLiteral(" "), now, {}).outcome,
        Outcome::missingData);
    EXPECT_EQ(SetupRoster::addPlayer(roster, QStringLiteral("Rossi"), QStringLiteral("4a"), now, {}).outcome,
        Outcome::notANumber);
    // "09" is compared as the number 9 and not as text, so it clashes with Bianchi. The result
    // carries the number for the message.
    const AddPlayerResult taken
        = SetupRoster::addPlayer(roster, QStringLiteral("Rossi"), QStringLiteral("09"), now, {});
    EXPECT_EQ(taken.outcome, Outcome::numberTaken);
    EXPECT_EQ(taken.number, 9);
    // None of the refused calls may have touched the roster.
    ASSERT_EQ(roster.size(), 1u);

    const AddPlayerResult added
        = SetupRoster::addPlayer(roster, QStringLiteral("  Rossi Anna "), QStringLiteral(" 4 "), now, {});
    EXPECT_EQ(added.outcome, Outcome::added);
    EXPECT_EQ(added.index, 0); // sorted before #9
    EXPECT_EQ(numbersOf(roster), (std::vector<int> { 4, 9 }));
    EXPECT_EQ(roster[0].name, QStringLiteral("Rossi Anna"));
    EXPECT_EQ(roster[0].id, now);
    EXPECT_TRUE(roster[0].roles.isEmpty());
}

TEST(SetupRosterTest, NewIdsNeverRepeatAnIdInUseOrReserved)
{
    // Two adds within the same microsecond, and a removed stored player whose id the
    // clock happens to give again.
    std::vector<Player> roster;
    const QSet<qint64> reserved { 100 };
    // The clock gives 100, which is reserved, so A gets 101. B starts from 100 again, finds 101 in
    // use and gets 102.
    SetupRoster::addPlayer(roster, QStringLiteral("A"), QStringLiteral("1"), 100, reserved);
    SetupRoster::addPlayer(roster, QStringLiteral("B"), QStringLiteral("2"), 100, reserved);
    ASSERT_EQ(roster.size(), 2u);
    EXPECT_EQ(roster[0].id, 101);
    EXPECT_EQ(roster[1].id, 102);

    // Loading starts at 101, which is reserved, so the first player gets 102; 103 is reserved too,
    // so the second gets 104. The ids of the source players do not count as taken, which is why
    // 102 can appear again.
    const RosterLoad load = SetupRoster::fromMatchPlayers(roster, 101, { 101, 103 });
    ASSERT_EQ(load.players.size(), 2u);
    EXPECT_EQ(load.players[0].id, 102);
    EXPECT_EQ(load.players[1].id, 104);
}

TEST(SetupRosterTest, TheLastMatchRosterLoadsAsNewPlayersOncePerNumber)
{
    Player seven(10, QStringLiteral("Verdi"), 7, { QStringLiteral("Libero") });
    seven.actions.push_back(std::make_shared<VolleyballAction>());
    const std::vector<Player> last { Player(11, QStringLiteral("Neri"), 12), seven,
        Player(12, QStringLiteral("Gialli"), 7), Player(13, QStringLiteral("Blu"), 1) };

    // Verdi and Gialli both have 7, and the one listed first stays.
    const RosterLoad load = SetupRoster::fromMatchPlayers(last, 1000, {});
    EXPECT_EQ(numbersOf(load.players), (std::vector<int> { 1, 7, 12 }));
    EXPECT_EQ(load.skipped, 1);
    EXPECT_EQ(load.players[1].name, QStringLiteral("Verdi"));
    EXPECT_EQ(load.players[1].roles, QStringList { QStringLiteral("Libero") });
    EXPECT_TRUE(load.players[1].actions.empty());
    // Ids follow the sorted order and not the input order: #1 came last in the list but gets the
    // first id.
    EXPECT_EQ(load.players[0].id, 1000);
    EXPECT_EQ(load.players[2].id, 1002);
}

TEST(SetupRosterTest, TheTeamRosterKeepsTheFirstPlayerOfEachNumber)
{
    TeamPlayer a;
    a.firstName = QStringLiteral("Anna");
    a.lastName = QStringLiteral("Rossi");
    a.number = 7;
    a.roles = { QStringLiteral("Banda") };
    // A copy with another first name and the same number, so the number alone decides that it is
    // skipped.
    TeamPlayer b = a;
    b.firstName = QStringLiteral("Bea");
    TeamPlayer c;
    c.firstName = QStringLiteral("Carla");
    c.number = 3;
    const TeamProfile team = TeamProfile::make(QStringLiteral("Volley Club"), { a, b, c });

    const RosterLoad load = SetupRoster::fromTeam(team, 2000, {});
    EXPECT_EQ(load.skipped, 1);
    ASSERT_EQ(numbersOf(load.players), (std::vector<int> { 3, 7 }));
    // Without a last name the full name must not end in a space.
    EXPECT_EQ(load.players[0].name, QStringLiteral("Carla"));
    EXPECT_EQ(load.players[1].name, QStringLiteral("Anna Rossi"));
    EXPECT_EQ(load.players[1].roles, QStringList { QStringLiteral("Banda") });
}

} // namespace
