#include "logic/stats/analysis/MatchTrajectoryMaps.h"

#include "logic/stats/analysis/AnalysisFixtureMatch.h"

#include <gtest/gtest.h>

namespace {

using analysisfixture::MatchBuilder;
using Maps = MatchTrajectoryMaps;
using E = Evaluation;

MapShot shotAt(double sx, double sy, double ex, double ey, E rating = E::perfect)
{
    return MapShot{Trajectory{sx, sy, ex, ey}, std::nullopt, rating, 1};
}

TEST(MatchTrajectoryMapsTest, HasDataNeedsTheFlagAndAServeOrAttackWithAPath)
{
    MatchBuilder b;
    EXPECT_FALSE(Maps::hasData(b.match));
    b.shot(1, Skill::reception, E::plus, 0.5, 0.9, 0.5, 0.6);
    b.action(1, Skill::block, E::perfect, 4, Trajectory{0.5, 0.5, 0.5, 0.4});
    b.action(2, Skill::attack, E::perfect);  // no path
    EXPECT_FALSE(Maps::hasData(b.match));
    EXPECT_TRUE(Maps::setsWithData(b.match).empty());
    EXPECT_TRUE(Maps::shotsOf(b.match, Skill::attack, std::nullopt).empty());

    b.shot(3, Skill::serve, E::error, 0.5, 0.97, 0.4, 0.2);
    EXPECT_TRUE(Maps::hasData(b.match));
    b.match.trackTrajectories = false;
    EXPECT_FALSE(Maps::hasData(b.match));
}

TEST(MatchTrajectoryMapsTest, ShotsKeepTimeOrderAndFollowTheChosenSet)
{
    MatchBuilder b;
    b.shot(2, Skill::attack, E::perfect, 0.2, 0.6, 0.7, 0.2);
    b.shot(1, Skill::serve, E::plus, 0.5, 0.97, 0.3, 0.1);
    b.shot(1, Skill::attack, E::error, 0.8, 0.6, 0.9, 0.05);
    b.match.allActions.back()->trajectory2 = Trajectory{0.9, 0.05, 0.5, 0.5};

    const std::vector<MapShot> all = Maps::shotsOf(b.match, Skill::attack, std::nullopt);
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0].setId, 2);
    EXPECT_EQ(all[1].rating, E::error);
    EXPECT_TRUE(all[1].second.has_value());
    const std::vector<MapShot> setOne = Maps::shotsOf(b.match, Skill::attack, 1);
    ASSERT_EQ(setOne.size(), 1u);
    EXPECT_EQ(setOne[0].main.sx, 0.8);
    EXPECT_TRUE(Maps::shotsOf(b.match, Skill::serve, 2).empty());
    EXPECT_EQ(Maps::setsWithData(b.match), (std::vector<int>{1, 2}));
}

TEST(MatchTrajectoryMapsTest, CourtXStaysInsideThreeBands)
{
    EXPECT_DOUBLE_EQ(Maps::courtX(0.14), 0.0);
    EXPECT_DOUBLE_EQ(Maps::courtX(0.05), 0.0);
    EXPECT_DOUBLE_EQ(Maps::courtX(0.5), 0.5);
    EXPECT_DOUBLE_EQ(Maps::courtX(0.86), 0.999);
    EXPECT_DOUBLE_EQ(Maps::courtX(1.5), 0.999);
}

TEST(MatchTrajectoryMapsTest, BandsMirrorInTheUpperHalf)
{
    struct Case {
        std::vector<MapShot> shots;
        bool startPoints;
        BandSplit expected;
    };
    const Case cases[] = {
        // A start in the lower half at x 0.2 is on the left; in the upper half on the right.
        {{shotAt(0.2, 0.8, 0.5, 0.2)}, true, {100, 0, 0}},
        {{shotAt(0.2, 0.3, 0.5, 0.8)}, true, {0, 0, 100}},
        // The net line (y 0.5) belongs to the lower half.
        {{shotAt(0.5, 0.9, 0.2, 0.5)}, false, {100, 0, 0}},
        // Outside the side lines: the nearest band.
        {{shotAt(0.05, 0.9, 0.5, 0.2), shotAt(0.95, 0.9, 0.5, 0.2)}, true, {50, 0, 50}},
        {{shotAt(0.2, 0.9, 0.5, 0.2), shotAt(0.5, 0.9, 0.5, 0.2), shotAt(0.8, 0.9, 0.5, 0.2)},
         true,
         {100.0 / 3, 100.0 / 3, 100.0 / 3}},
        // End points of the dots view: upper half, x 0.8 is the receiving side's left.
        {{shotAt(0.5, 0.9, 0.8, 0.2), shotAt(0.5, 0.9, 0.8, 0.4), shotAt(0.5, 0.9, 0.5, 0.1)},
         false,
         {200.0 / 3, 100.0 / 3, 0}},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        const std::optional<BandSplit> split = Maps::bandSplit(cases[i].shots, cases[i].startPoints);
        ASSERT_TRUE(split) << "case " << i;
        for (size_t band = 0; band < 3; ++band)
            EXPECT_NEAR((*split)[band], cases[i].expected[band], 1e-9) << "case " << i << " band " << band;
    }
    EXPECT_FALSE(Maps::bandSplit({}, true).has_value());
}

TEST(MatchTrajectoryMapsTest, LargestBandPrefersTheEarlierOnATie)
{
    EXPECT_EQ(Maps::largestBand({100.0 / 3, 100.0 / 3, 100.0 / 3}), 0);
    EXPECT_EQ(Maps::largestBand({25, 50, 25}), 1);
    EXPECT_EQ(Maps::largestBand({0, 50, 50}), 1);
    EXPECT_EQ(Maps::largestBand({10, 20, 70}), 2);
    // Three equal thirds show 33 % on every chip.
    EXPECT_EQ(Maps::roundedPercent(100.0 / 3), 33);
    EXPECT_EQ(Maps::roundedPercent(42.5), 43);
    EXPECT_EQ(Maps::roundedPercent(200.0 / 3), 67);
}

TEST(MatchTrajectoryMapsTest, ZonesOfEndPoints)
{
    struct Case {
        double x, y;
        int zone;
    };
    const Case cases[] = {
        // Upper half: front row (y > 0.25) 2 3 4, back row 1 6 5, from the left of the drawing.
        {0.2, 0.4, 2}, {0.5, 0.4, 3}, {0.8, 0.4, 4},
        {0.2, 0.1, 1}, {0.5, 0.1, 6}, {0.8, 0.1, 5},
        {0.5, 0.25, 6},  // y 0.25 is the upper back row
        // Lower half: front row (y < 0.75) 4 3 2, back row 5 6 1.
        {0.2, 0.6, 4}, {0.5, 0.6, 3}, {0.8, 0.6, 2},
        {0.2, 0.9, 5}, {0.5, 0.9, 6}, {0.8, 0.9, 1},
        {0.5, 0.5, 3},   // the net line belongs to the lower half
        {0.5, 0.75, 6},  // y 0.75 is the lower back row
        {0.05, 0.9, 5},  // left of the field: column 0
        {0.95, 0.9, 1},  // right of the field: column 2
        {0.86, 0.1, 5},  // on the right side line
    };
    for (const Case& c : cases)
        EXPECT_EQ(Maps::zoneOfEnd(c.x, c.y), c.zone) << c.x << ", " << c.y;
}

TEST(MatchTrajectoryMapsTest, DominantZoneIsTheFirstMetAmongTheMostHit)
{
    EXPECT_FALSE(Maps::dominantZone({}).has_value());
    // Zones 5, 1, 1, 5: two each, zone 5 came first.
    const std::vector<MapShot> tie = {shotAt(0.5, 0.9, 0.8, 0.1), shotAt(0.5, 0.9, 0.2, 0.1),
                                      shotAt(0.5, 0.9, 0.2, 0.05), shotAt(0.5, 0.9, 0.85, 0.2)};
    EXPECT_EQ(Maps::dominantZone(tie), (DominantZone{5, 50.0}));
    // A later zone wins only with strictly more end points.
    std::vector<MapShot> more = tie;
    more.push_back(shotAt(0.5, 0.9, 0.2, 0.15));
    EXPECT_EQ(Maps::dominantZone(more), (DominantZone{1, 60.0}));
    // The second segment takes no part.
    MapShot deflected = shotAt(0.5, 0.9, 0.5, 0.4);
    deflected.second = Trajectory{0.5, 0.4, 0.2, 0.1};
    EXPECT_EQ(Maps::dominantZone({deflected}), (DominantZone{3, 100.0}));
}

TEST(MatchTrajectoryMapsTest, CrowdedCardsShrinkFromTwentyOneShots)
{
    EXPECT_DOUBLE_EQ(Maps::arrowScale(20), 1.0);
    EXPECT_DOUBLE_EQ(Maps::dotRadius(20), 9.0);
    EXPECT_DOUBLE_EQ(Maps::arrowScale(21), 0.7);
    EXPECT_DOUBLE_EQ(Maps::dotRadius(21), 7.0);
}

TEST(MatchTrajectoryMapsTest, PaletteIsTheMapsOwn)
{
    EXPECT_EQ(Maps::ratingColor(E::minus), QColor(0xFF, 0xC1, 0x07));  // amber
    EXPECT_EQ(Maps::symbolColor(E::minus), QColor(0x3E, 0x27, 0x23));
    EXPECT_EQ(Maps::symbolColor(E::error), QColor(Qt::white));
    const auto& legend = Maps::legendRatings();
    EXPECT_EQ(std::count(legend.begin(), legend.end(), E::neutral), 0);
    EXPECT_EQ(legend.front(), E::perfect);
    EXPECT_EQ(legend.back(), E::error);
}

} // namespace
