#include "logic/stats/analysis/EtnCard.h"
#include "logic/stats/analysis/ScoreCard.h"

#include "logic/stats/analysis/AnalysisFixtureMatch.h"

#include <gtest/gtest.h>

namespace {

using analysisfixture::MatchBuilder;
using S = Skill;
using E = Evaluation;
constexpr QRgb kGreen = ScoreCard::kWinnerBackground;
constexpr QRgb kRed = ScoreCard::kOtherBackground;

std::vector<QString> texts(const std::vector<ScoreCell>& cells)
{
    std::vector<QString> out;
    for (const ScoreCell& cell : cells)
        out.push_back(cell.text);
    return out;
}

TEST(ScoreCardTest, CellsShowTheStoredOrderWithWinnersInBold)
{
    MatchBuilder b;
    b.score(1, 25, 20);
    b.score(2, 18, 25);
    b.score(3, 25, 25);  // a tie: both red, neither bold
    // Set 4 has actions but no score; set 5 is not stored at all.
    const ScoreCardFigures f = ScoreCard::figures(b.match, {1, 2, 3, 4, 5}, true);
    EXPECT_EQ(f.rows[0].name, QStringLiteral("Volley KELM"));
    EXPECT_EQ(texts(f.rows[0].sets), (std::vector<QString>{"25", "18", "25", "-", "-"}));
    EXPECT_EQ(texts(f.rows[1].sets), (std::vector<QString>{"20", "25", "25", "-", "-"}));
    EXPECT_EQ(f.rows[0].sets[0], (ScoreCell{"25", true, kGreen}));
    EXPECT_EQ(f.rows[1].sets[0], (ScoreCell{"20", false, kRed}));
    EXPECT_EQ(f.rows[0].sets[2], (ScoreCell{"25", false, kRed}));
    EXPECT_EQ(f.rows[1].sets[2], (ScoreCell{"25", false, kRed}));
    EXPECT_EQ(f.rows[0].sets[3], (ScoreCell{"-", false, 0}));
    // Totals over every stored set, bold on grey.
    EXPECT_EQ(f.rows[0].total, (ScoreCell{"68", true, ScoreCard::kTotalBackground}));
    EXPECT_EQ(f.rows[1].total.text, QStringLiteral("70"));
    // Arrows only for stored sets with different scores.
    EXPECT_EQ(f.arrows, (std::vector<SetArrow>{SetArrow::won, SetArrow::lost, SetArrow::none, SetArrow::none,
                                               SetArrow::none}));
}

TEST(ScoreCardTest, ArrowsFollowTheResolvedSide)
{
    MatchBuilder b;
    b.score(1, 25, 20);
    EXPECT_EQ(ScoreCard::figures(b.match, {1}, false).arrows, std::vector<SetArrow>{SetArrow::lost});
    EXPECT_EQ(ScoreCard::figures(b.match, {1}, std::nullopt).arrows, std::vector<SetArrow>{SetArrow::none});
    // A match without any score totals "-".
    MatchBuilder empty;
    empty.score(1, 0, 0);
    EXPECT_EQ(ScoreCard::figures(empty.match, {1}, true).rows[0].total.text, QStringLiteral("-"));
}

// A live match shows the score of its touches; the set in progress has no arrow,
// whatever was stored when the scout last left it.
TEST(ScoreCardTest, ALiveSetInProgressShowsItsRunningScoreWithoutAnArrow)
{
    MatchBuilder b;
    b.match.liveScouting = true;
    b.score(1, 25, 20);
    b.score(2, 2, 1);
    b.rallies(1, std::string(25, 'W') + std::string(20, 'L'));
    b.rallies(2, "WWLWWLWW");
    const ScoreCardFigures f = ScoreCard::figures(b.match, {1, 2}, true);
    EXPECT_EQ(texts(f.rows[0].sets), (std::vector<QString>{"25", "6"}));
    EXPECT_EQ(texts(f.rows[1].sets), (std::vector<QString>{"20", "2"}));
    EXPECT_EQ(f.arrows, (std::vector<SetArrow>{SetArrow::won, SetArrow::none}));
    EXPECT_EQ(f.rows[0].total.text, QStringLiteral("31"));
}

TEST(ScoreCardTest, TeamRowsGrowWithTheLongerName)
{
    const QString fifteen(15, u'x');
    EXPECT_EQ(ScoreCard::teamRowHeight(fifteen, QStringLiteral("A")), 38);
    EXPECT_EQ(ScoreCard::teamRowHeight(QStringLiteral("A"), fifteen + u'x'), 54);
    EXPECT_EQ(ScoreCard::teamRowHeight(QString(30, u'x'), {}), 54);
    EXPECT_EQ(ScoreCard::teamRowHeight(QString(31, u'x'), {}), 70);
}

TEST(EtnCardTest, CountsServeReceptionAndAttackErrorsButNoBlocks)
{
    MatchBuilder b;
    b.action(1, S::serve, E::error);
    b.action(1, S::serve, E::error, 2);
    b.action(1, S::reception, E::error);
    b.action(2, S::attack, E::error);
    b.action(2, S::block, E::error);  // not part of the card
    b.action(2, S::serve, E::minus);
    b.action(3, S::attack, E::error, 3);  // a set that is not played is still in TOT

    const EtnCardFigures whole = EtnCard::figures(b.match.players, {1, 2}, std::nullopt);
    EXPECT_EQ(whole.setCounts[EtnCardFigures::serve], (std::vector<int>{2, 0}));
    EXPECT_EQ(whole.setCounts[EtnCardFigures::reception], (std::vector<int>{1, 0}));
    EXPECT_EQ(whole.setCounts[EtnCardFigures::attack], (std::vector<int>{0, 1}));
    EXPECT_EQ(whole.setCounts[EtnCardFigures::total], (std::vector<int>{3, 1}));
    EXPECT_EQ(whole.totals, (std::array<int, 4>{2, 1, 2, 5}));

    // One set: a single column and TOT with the same values.
    const EtnCardFigures setTwo = EtnCard::figures(b.match.players, {2}, 2);
    EXPECT_EQ(setTwo.setCounts[EtnCardFigures::total], std::vector<int>{1});
    EXPECT_EQ(setTwo.totals, (std::array<int, 4>{0, 0, 1, 1}));

    // Only block errors: nothing to count.
    MatchBuilder blocks;
    blocks.action(1, S::block, E::error);
    EXPECT_EQ(EtnCard::figures(blocks.match.players, {1}, std::nullopt).totals, (std::array<int, 4>{0, 0, 0, 0}));
    // Combined statistics have no sets: TOT only.
    const EtnCardFigures combined = EtnCard::figures(b.match.players, {}, std::nullopt);
    EXPECT_TRUE(combined.sets.empty());
    EXPECT_EQ(combined.totals[EtnCardFigures::total], 5);
}

} // namespace
