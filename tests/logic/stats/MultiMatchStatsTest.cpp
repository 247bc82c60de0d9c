/*
 * Builds three small matches with known rosters and checks that their players merge into one list
 * by shirt number, and that this list feeds the usual team figures. The same matches then go
 * through the synthetic match and the set count, so a change to a roster or to a number of sets
 * moves several expected values at once.
 */
#include "logic/stats/MultiMatchStats.h"

#include "logic/stats/StatsEngine.h"
#include "logic/stats/StatsFixtureMatch.h"
#include "support/TestEnvironment.h"

namespace {

// Each serve is perfect and falls in set 1, so a player's serve count is also the points that
// player brings. The loop index becomes the seconds of the timestamp, which keeps one player's
// serves in order but allows at most 60 of them.
Match matchWith(std::vector<std::tuple<qint64, QString, int, int>> roster, int sets)
{
    Match match;
    for (int s = 1; s <= sets; ++s)
        match.sets.push_back(MatchSet { s, 25, 20, std::nullopt });
    for (const auto& [id, name, number, serves] : roster) {
        match.players.emplace_back(id, name, number);
        for (int i = 0; i < serves; ++i) {
            VolleyballAction serve;
            serve.skill = Skill::serve;
            serve.evaluation = Evaluation::perfect;
            serve.playerId = id;
            serve.setId = 1;
            serve.timestamp = DateTime::fromParts(2025, 3, 1, 18, 0, i);
            match.addAction(serve);
        }
    }
    return match;
}

TEST(MultiMatchStatsTest, MergesPlayersByShirtNumberKeepingTheFirstNameMet)
{
    const std::vector<Match> matches {
        matchWith({ { 1, QStringLiteral("Rossi"), 7, 2 }, { 2, QStringLiteral("Bianchi"), 10, 1 } }, 3),
        // Number 7 belongs to someone else here; Bianchi changed to number 4.
        matchWith({ { 5, QStringLiteral("Verdi"), 7, 3 }, { 6, QStringLiteral("Bianchi"), 4, 1 } }, 5),
        // A match without players still counts.
        matchWith({}, 2),
    };
    const std::vector<Player> merged = MultiMatchStats::mergePlayers(matches);
    ASSERT_EQ(merged.size(), 3u);
    EXPECT_EQ(merged[0].number, 4);
    EXPECT_EQ(merged[1].number, 7);
    EXPECT_EQ(merged[1].id, 1);
    EXPECT_EQ(merged[1].name, QStringLiteral("Rossi"));
    // Rossi's 2 serves and Verdi's 3, joined under number 7.
    EXPECT_EQ(merged[1].actions.size(), 5u);
    EXPECT_EQ(merged[2].name, QStringLiteral("Bianchi"));
    EXPECT_TRUE(merged[1].roles.isEmpty());
    // 2 + 1 + 3 + 1 perfect serves.
    EXPECT_EQ(StatsEngine::calculateTeamStats(merged).totalPoints, 7);

    const Match combined = MultiMatchStats::syntheticMatch(matches, DateTime::fromParts(2025, 5, 1, 12, 0));
    EXPECT_EQ(combined.ourTeamName, QStringLiteral("TOTALE"));
    EXPECT_EQ(combined.opponentName, QStringLiteral("3_PARTITE"));
    EXPECT_TRUE(combined.sets.empty());
    EXPECT_FALSE(combined.id);
    EXPECT_FALSE(combined.teamId);
    EXPECT_EQ(combined.players.size(), 3u);
    // 3 + 5 + 2 sets.
    EXPECT_EQ(MultiMatchStats::setCount(matches), 10);
    EXPECT_EQ(MultiMatchStats::workbookFileName(3), QStringLiteral("Report_Globale_3_Partite.xlsx"));
}

} // namespace
