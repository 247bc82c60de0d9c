/*
 * Decides what the scouting screen shows and how large its controls are, as functions that keep
 * nothing between calls: the caller passes the current selection and match each time.
 * drawsOnSkillChoice() builds on needsTrajectory(), so a skill that takes no trajectory does not
 * open the sheet early.
 */
#include "logic/scouting/ScoutingInputRules.h"

#include "models/Match.h"

#include <algorithm>

ScoutingInputRules::LowerArea ScoutingInputRules::lowerArea(bool matrixInput, bool hasPlayer, bool hasSkill)
{
    if (matrixInput)
        return hasPlayer ? LowerArea::matrix : LowerArea::emptyState;
    return hasPlayer && hasSkill ? LowerArea::ratings : LowerArea::emptyState;
}

ScoutingInputRules::EmptyHint ScoutingInputRules::emptyHint(bool matrixInput, bool hasPlayer)
{
    if (matrixInput)
        return EmptyHint::pickPlayerForMatrix;
    return hasPlayer ? EmptyHint::pickSkill : EmptyHint::pickPlayerAndSkill;
}

bool ScoutingInputRules::offersUndo(const Match& match)
{
    return !match.allActions.empty();
}

bool ScoutingInputRules::needsTrajectory(const Match& match, Skill skill)
{
    return match.trackTrajectories && (skill == Skill::serve || skill == Skill::attack);
}

bool ScoutingInputRules::offersTrajectoryFirst(const Match& match, bool matrixInput)
{
    return match.trackTrajectories && !matrixInput;
}

bool ScoutingInputRules::drawsOnSkillChoice(const Match& match, bool trajectoryFirst, bool matrixInput,
                                            bool hasPlayer, Skill skill)
{
    return trajectoryFirst && !matrixInput && hasPlayer && needsTrajectory(match, skill);
}

int ScoutingInputRules::ratingRowSideShares(int ratingCount)
{
    // Five ratings leave 6 - 5 = 1 share on each side: 1 + 5 * 2 + 1 = 12. More than six would go
    // negative, hence the floor of 0.
    return std::max(0, 6 - ratingCount);
}

int ScoutingInputRules::ratingButtonHeight(int windowWidth)
{
    const int w = std::min(windowWidth, kMaxBodyWidth);
    // Integer division: a width of 400 gives 368 / 6 = 61, less 8 is 53. The widest body, 1100,
    // gives 178 - 8 = 170, exactly the upper bound.
    return std::clamp((w - 32) / 6 - 8, kMinRatingButtonHeight, 170);
}

ScoutingInputRules::MatrixCellSize ScoutingInputRules::matrixCellSize(int windowWidth)
{
    return windowWidth >= 720 ? MatrixCellSize{64, 24} : MatrixCellSize{46, 20};
}

std::vector<Skill> ScoutingInputRules::skills()
{
    return {kAllSkills.begin(), kAllSkills.end()};
}
