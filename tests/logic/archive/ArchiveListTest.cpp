/*
 * Checks how ArchiveList orders, filters and scores matches from the side of the user's team. A
 * fixed season is arranged by sort, filter, team name and a fixed now, and arrange answers with
 * positions in that list, so the expected results are lists of indices. The later tests take
 * single matches and look at which side the user is on, what the set count reads and when a match
 * counts as won or lost. The side comes from a stored flag or from the team names, and the season
 * mixes both.
 */
#include "logic/archive/ArchiveList.h"

#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

namespace {

// The pairs are points in stored order, the side of ourTeamName first, and the sets are numbered
// from 1 as given. Without home the side flag stays empty, so the user's side has to come from the
// team name.
MatchSummary summary(const QString& name, std::vector<std::pair<int, int>> sets, int day,
                     std::optional<bool> home = std::nullopt)
{
    MatchSummary m;
    m.ourTeamName = QStringLiteral("Falcons");
    m.opponentName = name;
    m.date = DateTime::fromParts(2025, 11, day, 18, 0);
    m.myTeamIsHome = home;
    int n = 1;
    for (auto [ours, theirs] : sets)
        m.sets.push_back(MatchSet{n++, ours, theirs});
    return m;
}

class ArchiveListTest : public VkTest {
protected:
    // Days 1 to 10 of the season lie before this moment, days 15 and 21 after it. Moving a day
    // across it changes the expected index lists.
    const DateTime now = DateTime::fromParts(2025, 11, 14, 20, 0);

    // Seven matches of the Falcons, two of them fixtures.
    std::vector<MatchSummary> season()
    {
        std::vector<MatchSummary> all;
        all.push_back(summary(QStringLiteral("Won"), {{25, 20}, {25, 18}, {25, 10}}, 3));           // 0
        all.push_back(summary(QStringLiteral("Lost"), {{20, 25}, {18, 25}, {10, 25}}, 5));          // 1
        all.push_back(summary(QStringLiteral("Draw"), {{25, 20}, {20, 25}}, 7));                    // 2
        all.push_back(summary(QStringLiteral("Empty"), {{0, 0}}, 9));                               // 3
        // In stored order this is 1-2, but the false flag puts the user on the second side, so it
        // counts as a 2-1 win.
        MatchSummary away = summary(QStringLiteral("AwayWin"), {{20, 25}, {21, 25}, {25, 23}}, 10, false);
        away.isFriendly = true;
        away.videoUrl = QStringLiteral("https://example.org/v");
        all.push_back(away);                                                                      // 4
        MatchSummary soon = summary(QStringLiteral("Tomorrow"), {{0, 0}}, 15);
        soon.planned = true;
        all.push_back(soon);                                                                      // 5
        MatchSummary later = summary(QStringLiteral("NextWeek"), {{0, 0}}, 21);
        later.planned = true;
        all.push_back(later);                                                                     // 6
        // Still marked as planned but dated before now: it is sorted among the past matches, not
        // with the upcoming ones.
        MatchSummary past = summary(QStringLiteral("PlannedPast"), {{0, 0}}, 1);
        past.planned = true;
        all.push_back(past);                                                                      // 7
        return all;
    }
};

TEST_F(ArchiveListTest, SortsAndFiltersWithUpcomingMatchesLast)
{
    const auto all = season();
    const QString team = QStringLiteral(" falcons ");
    struct Case {
        const char* sort;
        const char* filter;
        std::vector<int> expected;
    };
    // Upcoming matches close the list with the nearest first under each sort: 5 (day 15), then 6
    // (day 21). In date_desc the others run from day 10 down to day 1, giving 4, 3, 2, 1, 0, 7.
    // won_first puts 4 and 0 ahead and lost_first puts them behind, newest first inside both
    // groups. An unknown sort or filter acts as date_desc and all.
    const std::vector<Case> cases = {
        {"date_desc", "all", {4, 3, 2, 1, 0, 7, 5, 6}},
        {"anything", "unknown", {4, 3, 2, 1, 0, 7, 5, 6}},
        {"date_asc", "all", {7, 0, 1, 2, 3, 4, 5, 6}},
        // Not won: the draw, the loss and every match without a result.
        {"won_first", "all", {4, 0, 3, 2, 1, 7, 5, 6}},
        {"lost_first", "all", {3, 2, 1, 7, 4, 0, 5, 6}},
        {"date_desc", "won", {4, 0}},
        // A match drawn on sets is neither won nor lost.
        {"date_desc", "lost", {1}},
        {"date_desc", "home", {3, 2, 1, 0, 7, 5, 6}},
        {"date_desc", "away", {4}},
        {"date_desc", "video", {4}},
        {"date_asc", "friendly", {4}},
        {"date_asc", "official", {7, 0, 1, 2, 3, 5, 6}},
        {"lost_first", "won", {4, 0}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ArchiveList::arrange(all, QString::fromLatin1(c.sort), QString::fromLatin1(c.filter), team, now),
                  c.expected)
            << c.sort << " / " << c.filter;
}

TEST_F(ArchiveListTest, WithoutATeamNameTheStoredOrderDecidesAndEveryMatchIsHomeAndAway)
{
    const auto all = season();
    EXPECT_FALSE(ArchiveList::teamRelativeFiltersAvailable(all, QStringLiteral("  ")));
    // The stored side flag still turns the away win into a win.
    EXPECT_EQ(ArchiveList::arrange(all, QStringLiteral("date_desc"), QStringLiteral("won"), QString(), now),
              (std::vector<int>{4, 0}));
    // Match 4 has a stored side and still passes both filters: without a name the flag decides
    // won, but not home or away.
    EXPECT_EQ(ArchiveList::arrange(all, QStringLiteral("date_desc"), QStringLiteral("home"), QString(), now).size(),
              all.size());
    EXPECT_EQ(ArchiveList::arrange(all, QStringLiteral("date_desc"), QStringLiteral("away"), QString(), now).size(),
              all.size());
    // A name no match resolves to a side: only a stored side flag makes the filters available.
    EXPECT_TRUE(ArchiveList::teamRelativeFiltersAvailable(all, QStringLiteral("Hawks")));
    // The first four carry no flag, so only a name that matches one of the sides can make the
    // filters available.
    std::vector<MatchSummary> unflagged(all.begin(), all.begin() + 4);
    EXPECT_FALSE(ArchiveList::teamRelativeFiltersAvailable(unflagged, QStringLiteral("Hawks")));
    EXPECT_TRUE(ArchiveList::teamRelativeFiltersAvailable(unflagged, QStringLiteral("FALCONS ")));
}

TEST_F(ArchiveListTest, SideNamesAndTheStoredFlag)
{
    MatchSummary m = summary(QStringLiteral("Eagles"), {}, 1);
    m.ourTeamName = QStringLiteral("falcons ");
    // True stands for the side of ourTeamName, false for the opponent's. Case and outer blanks do
    // not matter in the comparison.
    EXPECT_EQ(ArchiveList::side(m, QStringLiteral("Falcons")), true);
    EXPECT_EQ(ArchiveList::side(m, QStringLiteral(" EAGLES")), false);
    EXPECT_EQ(ArchiveList::side(m, QStringLiteral("Hawks")), std::nullopt);
    EXPECT_EQ(ArchiveList::side(m, QString()), std::nullopt);
    // The flag outranks the names: Falcons still matches ourTeamName, yet the side turns to false.
    m.myTeamIsHome = false;
    EXPECT_EQ(ArchiveList::side(m, QStringLiteral("Falcons")), false);
}

TEST_F(ArchiveListTest, TheSetCountBoxIsInStoredOrderAndADashForAFixture)
{
    // The sets run 1-0, 1-1, 2-1, and the 0-0 set counts for nobody. The user is on the second
    // side and so stands at 1-2, but the box keeps the stored order.
    MatchSummary m = summary(QStringLiteral("Eagles"), {{25, 18}, {23, 25}, {25, 20}, {0, 0}}, 1, false);
    EXPECT_EQ(ArchiveList::setCountText(m), QStringLiteral("2-1"));
    // An official match at 1-2 from the user's side is not over: neither won nor lost.
    EXPECT_FALSE(ArchiveList::isWon(m, QStringLiteral("Falcons")));
    EXPECT_FALSE(ArchiveList::isLost(m, QStringLiteral("Falcons")));
    EXPECT_FALSE(ArchiveList::passes(m, QStringLiteral("lost"), QStringLiteral("Falcons")));
    m.isFriendly = true;  // a friendly goes by the sets won; the user's team is Away
    EXPECT_FALSE(ArchiveList::isWon(m, QStringLiteral("Falcons")));
    EXPECT_TRUE(ArchiveList::isLost(m, QStringLiteral("Falcons")));
    m.isFriendly = false;
    m.planned = true;
    EXPECT_EQ(ArchiveList::setCountText(m), QStringLiteral("\u2013"));
    m.planned = false;
    // A set level at 10-10 goes to neither side, yet it is a result, so the match has one without
    // being won or lost.
    m.sets = {MatchSet{1, 10, 10}};
    EXPECT_EQ(ArchiveList::setCountText(m), QStringLiteral("0-0"));
    EXPECT_TRUE(ArchiveList::hasResult(m));
    EXPECT_FALSE(ArchiveList::passes(m, QStringLiteral("won"), QStringLiteral("Falcons")));
    EXPECT_FALSE(ArchiveList::passes(m, QStringLiteral("lost"), QStringLiteral("Falcons")));
}

} // namespace
