/*
 * Checks the figures that set two players against each other, from the choice of the better side
 * to the text, bar lengths and radar geometry. The better-side cases run through one table, while
 * the other helpers are called directly with small numbers. Nothing is shared between the tests,
 * so each can change alone. Edge inputs such as ties, infinity, zeros and out-of-range values sit
 * beside the ordinary ones.
 */
#include "logic/players/PlayerComparison.h"

#include <gtest/gtest.h>
#include <cmath>
#include <limits>

namespace {

using namespace playercompare;

TEST(PlayerComparison, BetterSideByRule)
{
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        double left, right;
        Better rule;
        Side side;
    };
    const Case cases[] = {
        { 5, 3, Better::higher, Side::left },
        { 3, 5, Better::higher, Side::right },
        { 3, 5, Better::lower, Side::left },
        { 4, 4, Better::higher, Side::none },
        { 4, 4, Better::lower, Side::none },
        { 9, 1, Better::notMarked, Side::none },
        { inf, 3, Better::higher, Side::left },
        { -0.25, 0.10, Better::higher, Side::right },
    };
    for (const Case& c : cases)
        EXPECT_EQ(better(c.left, c.right, c.rule), c.side) << c.left << " " << c.right;
}

TEST(PlayerComparison, PointsPerErrorAndBarLengths)
{
    EXPECT_EQ(pointsPerErrorText(pointsPerError(5, 0)), QStringLiteral("∞"));
    EXPECT_EQ(pointsPerErrorText(pointsPerError(3, 1)), QStringLiteral("3.0"));
    EXPECT_EQ(pointsPerErrorText(pointsPerError(0, 0)), QStringLiteral("–"));
    EXPECT_EQ(pointsPerErrorText(pointsPerError(0, 4)), QStringLiteral("–"));
    // 7 / 4 = 1.75, written with one decimal as 1.8.
    EXPECT_EQ(pointsPerErrorText(pointsPerError(7, 4)), QStringLiteral("1.8"));

    // Magnitudes against the larger one: the negative side is the longer bar.
    const auto [left, right] = barLengths(-0.25, 0.10);
    EXPECT_DOUBLE_EQ(left, 1.0);
    // 0.10 / 0.25 = 0.4, the shorter bar as a share of the longer one.
    EXPECT_DOUBLE_EQ(right, 0.4);
    // With both values 0 there is no larger magnitude to divide by, so both bars have length 0.
    const auto [none, zero] = barLengths(0, 0);
    EXPECT_DOUBLE_EQ(none, 0);
    EXPECT_DOUBLE_EQ(zero, 0);
}

TEST(PlayerComparison, RadarAxesStartUpAndTurnClockwise)
{
    const QPointF centre(130, 120);
    const QPointF top = radarPoint(centre, 88, 0, 3, 1.0);
    EXPECT_NEAR(top.x(), 130, 1e-9);
    // Screen y grows downwards: 120 - 88 = 32 is straight above the centre.
    EXPECT_NEAR(top.y(), 32, 1e-9);
    const QPointF lowerRight = radarPoint(centre, 88, 1, 3, 1.0);
    // Axis 1 of 3 lies 120 degrees clockwise from the top, at about (206, 164).
    EXPECT_GT(lowerRight.x(), 130);
    EXPECT_GT(lowerRight.y(), 120);
    const QPointF lowerLeft = radarPoint(centre, 88, 2, 3, 1.0);
    EXPECT_LT(lowerLeft.x(), 130);
    // Values outside 0 .. 1 stay on the outer ring or at the centre.
    EXPECT_EQ(radarPoint(centre, 88, 1, 3, 1.7), lowerRight);
    EXPECT_EQ(radarPoint(centre, 88, 1, 3, -0.5), centre);

    PlayerStatsData left;
    PlayerStatsData right;
    left.skillCounts[size_t(skillIndex(Skill::serve))][0] = 1;
    right.skillCounts[size_t(skillIndex(Skill::attack))][0] = 1;
    // A skill used by just one of the two players still gets an axis.
    EXPECT_EQ(radarSkills(left, right).size(), 2u);
    right.skillCounts[size_t(skillIndex(Skill::block))][5] = 2;
    EXPECT_EQ(radarSkills(left, right), (std::vector<Skill> { Skill::serve, Skill::attack, Skill::block }));
}

} // namespace
