/*
 * Pins the rules behind the scouting input screen: what the lower area shows for the taps made so
 * far, when undo and trajectory drawing are offered, and how large the rating buttons and matrix
 * cells are. The rules are static functions that take the match or plain flags, so each check
 * states its whole input and no screen is needed.
 */
#include "logic/scouting/ScoutingInputRules.h"

#include "logic/scouting/ScoutingMatchBuilder.h"

#include <gtest/gtest.h>

namespace {

using R = ScoutingInputRules;
using Area = R::LowerArea;

TEST(ScoutingInputRules, LowerAreaForEveryStateOfTheTapSequence)
{
    struct Case {
        bool matrix, player, skill;
        Area area;
    };
    // All eight combinations of the three flags. The matrix needs only a player, and a chosen
    // skill changes nothing there; the ratings need both player and skill.
    const std::vector<Case> cases = {
        {false, false, false, Area::emptyState}, {false, true, false, Area::emptyState},
        {false, false, true, Area::emptyState},  {false, true, true, Area::ratings},
        {true, false, false, Area::emptyState},  {true, true, false, Area::matrix},
        {true, true, true, Area::matrix},        {true, false, true, Area::emptyState},
    };
    for (const auto& c : cases)
        EXPECT_EQ(R::lowerArea(c.matrix, c.player, c.skill), c.area) << c.matrix << c.player << c.skill;
    EXPECT_EQ(R::emptyHint(true, false), R::EmptyHint::pickPlayerForMatrix);
    EXPECT_EQ(R::emptyHint(false, false), R::EmptyHint::pickPlayerAndSkill);
    EXPECT_EQ(R::emptyHint(false, true), R::EmptyHint::pickSkill) << "the player is already chosen";
}

TEST(ScoutingInputRules, UndoNeedsAnActionNotJustPointEvents)
{
    ScoutingMatchBuilder b;
    EXPECT_FALSE(R::offersUndo(b.match));
    b.point(1, GenericKind::ourPoint);
    EXPECT_FALSE(R::offersUndo(b.match));
    // The action is in set 2 and the point event in set 1: the rule looks at the whole match, not
    // at one set.
    b.act(2, Skill::block, Evaluation::perfect);
    EXPECT_TRUE(R::offersUndo(b.match));
}

TEST(ScoutingInputRules, TrajectoriesOnlyForServeAndAttackOfATrackingMatch)
{
    ScoutingMatchBuilder b;
    for (Skill s : kAllSkills)
        EXPECT_FALSE(R::needsTrajectory(b.match, s));
    EXPECT_FALSE(R::offersTrajectoryFirst(b.match, false));

    b.match.trackTrajectories = true;
    EXPECT_TRUE(R::needsTrajectory(b.match, Skill::serve));
    EXPECT_TRUE(R::needsTrajectory(b.match, Skill::attack));
    EXPECT_FALSE(R::needsTrajectory(b.match, Skill::reception));
    EXPECT_FALSE(R::needsTrajectory(b.match, Skill::block));
    EXPECT_TRUE(R::offersTrajectoryFirst(b.match, false));
    EXPECT_FALSE(R::offersTrajectoryFirst(b.match, true)) << "not with the matrix";

    // The flags are trajectory first, matrix and player chosen. This call meets every condition,
    // and each of the following ones breaks a single one.
    EXPECT_TRUE(R::drawsOnSkillChoice(b.match, true, false, true, Skill::attack));
    EXPECT_FALSE(R::drawsOnSkillChoice(b.match, false, false, true, Skill::attack)) << "rating first";
    EXPECT_FALSE(R::drawsOnSkillChoice(b.match, true, true, true, Skill::attack)) << "matrix";
    EXPECT_FALSE(R::drawsOnSkillChoice(b.match, true, false, false, Skill::attack)) << "no player";
    EXPECT_FALSE(R::drawsOnSkillChoice(b.match, true, false, true, Skill::reception));
}

TEST(ScoutingInputRules, RatingRowAndMatrixSizes)
{
    // The shares on each side pad a short row so its buttons keep their width. Five buttons leave
    // 1 share per side and one button leaves 5, which fits 2 shares a button in a row of 12: 2 * 1
    // + 5 * 2 = 12 and 2 * 5 + 1 * 2 = 12.
    EXPECT_EQ(R::ratingRowSideShares(6), 0);
    EXPECT_EQ(R::ratingRowSideShares(5), 1);
    EXPECT_EQ(R::ratingRowSideShares(1), 5);
    for (Skill s : kAllSkills) {
        const int n = int(evaluationsOfferedFor(s).size());
        EXPECT_EQ(2 * R::ratingRowSideShares(n) + n * R::kButtonShares, R::kRowShares);
    }

    // The outer widths pin the limits: 0 and 320 both give 48, while 1100 and 1500 both give 170.
    const std::vector<std::pair<int, int>> heights = {
        {320, 48}, {400, 53}, {800, 120}, {1100, 170}, {1500, 170}, {0, 48}};
    for (const auto& [width, height] : heights)
        EXPECT_EQ(R::ratingButtonHeight(width), height) << width;

    // The cell size changes in one step, and a width of exactly 720 already gets the larger cells.
    EXPECT_EQ(R::matrixCellSize(719), (R::MatrixCellSize{46, 20}));
    EXPECT_EQ(R::matrixCellSize(720), (R::MatrixCellSize{64, 24}));
    EXPECT_EQ(R::skills(), (std::vector<Skill>{Skill::serve, Skill::reception, Skill::attack, Skill::block}));
}

}  // namespace
