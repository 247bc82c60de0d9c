/*
 * Checks which court zone and rotation index a newly built action receives, and which players the
 * scouting grid offers. The tests set up a match with ScoutingMatchBuilder, adding a lineup and
 * won rallies where needed, and then ask ActionBuilder::build or CourtSituation about it. The zone
 * follows from the lineup, the rotation reached so far, substitutions and the libero. Without a
 * usable lineup, or for a player off court, both values stay empty.
 */
#include "logic/scouting/ActionBuilder.h"

#include "logic/scouting/CourtSituation.h"
#include "logic/scouting/ScoutingMatchBuilder.h"

#include <gtest/gtest.h>

namespace {

// Zone and index are compared as a pair, so a default Placement{} stands for a touch with neither
// value. The index is the rotation brought into 0 to 5.
struct Placement {
    std::optional<int> zone;
    std::optional<int> rotationIndex;
    bool operator==(const Placement&) const = default;
};

// Only the placement is read, so skill, rating and time are arbitrary here. The built action is
// not added to the match, which allows several players to be asked about in the same situation.
Placement placementOf(const Match& match, qint64 player, int set = 1)
{
    const VolleyballAction a = ActionBuilder::build(match, set, player, Skill::reception, Evaluation::plus,
                                                    match.date.addSecs(999));
    return {a.zone, a.rotationIndex};
}

TEST(ActionBuilder, CarriesTheTapsSetAndTime)
{
    ScoutingMatchBuilder b;
    const DateTime when = DateTime::fromParts(2025, 11, 14, 21, 0, 5);
    // Set 3 and player 4 differ on purpose, so mixing up the two numbers would show.
    const VolleyballAction a = ActionBuilder::build(b.match, 3, 4, Skill::attack, Evaluation::minus, when);
    EXPECT_EQ(a.skill, Skill::attack);
    EXPECT_EQ(a.evaluation, Evaluation::minus);
    EXPECT_EQ(a.playerId, 4);
    EXPECT_EQ(a.setId, 3);
    EXPECT_EQ(a.timestamp, when);
    EXPECT_FALSE(a.trajectory || a.trajectory2 || a.serveType || a.netTouch || a.videoSeconds);
    EXPECT_EQ((Placement{a.zone, a.rotationIndex}), Placement{});
}

TEST(ActionBuilder, NoZoneWithoutALineupOfTheSetOrForAMatchScoutedAfterwards)
{
    ScoutingMatchBuilder b;
    b.lineup(1);
    EXPECT_EQ(placementOf(b.match, 2, 2), Placement{}) << "set 2 has no lineup";
    // The counterpart to the empty results: the same player gets a zone in set 1, so the lineup
    // itself is usable.
    EXPECT_EQ(placementOf(b.match, 2, 1), (Placement{2, 0}));

    b.match.liveScouting = false;  // the same lineup is ignored when not scouting live
    EXPECT_EQ(placementOf(b.match, 2, 1), Placement{});
}

TEST(ActionBuilder, ZoneAndRotationIndexFollowSideOutsAndTheManualCorrection)
{
    struct Case {
        const char* name;
        bool firstServe;
        int manualRotation;
        int wonRallies;  // won by the user's team before the touch
        qint64 player;
        Placement expected;
    };
    // In rotation 0 player n stands in zone n, and each rotation moves everyone one zone down,
    // from 1 to 6. One side-out therefore puts player 1 in zone 6 and player 2 in zone 1. Manual
    // 13 plus one side-out is 14, which gives index 2 and brings player 3 to zone 1. Rallies won
    // while serving do not rotate.
    const std::vector<Case> cases = {
        {"serving, start", true, 0, 0, 1, {1, 0}},
        {"serving, rallies won keep the rotation", true, 0, 3, 4, {4, 0}},
        {"receiving, one side-out", false, 0, 1, 1, {6, 1}},
        {"receiving, one side-out, player 2 serves", false, 0, 1, 2, {1, 1}},
        {"manual -1 gives index 5", true, -1, 0, 6, {1, 5}},
        {"manual 13 gives index 1", true, 13, 0, 2, {1, 1}},
        {"manual 13 and one side-out", false, 13, 1, 3, {1, 2}},
        {"bench player", true, 0, 0, 7, {}},
    };
    for (const auto& c : cases) {
        ScoutingMatchBuilder b;
        b.lineup(1, c.firstServe, c.manualRotation);
        b.won(1, c.wonRallies);
        EXPECT_EQ(placementOf(b.match, c.player), c.expected) << c.name;
    }
}

TEST(ActionBuilder, ALiberoTakesTheZoneOfTheMiddleItReplaces)
{
    ScoutingMatchBuilder b;
    // Receiving in rotation 2: middle 3 stands in zone 1, where the libero replaces it.
    Lineup& l = b.lineup(1, false, 2);
    // The reference leads to the lineup inside the match, so the libero added here is seen by the
    // builds below.
    l.liberos.push_back(LiberoSlot{9, {}});
    EXPECT_EQ(placementOf(b.match, 9), (Placement{1, 2}));
    EXPECT_EQ(placementOf(b.match, 3), Placement{}) << "the middle is off court";
    EXPECT_EQ(placementOf(b.match, 6), (Placement{4, 2})) << "the other middle is in the front row";

    // A side-out moves the team to rotation 3 and to serving: middle 3 is now in
    // zone 6, still in the back row and still replaced.
    b.won(1);
    EXPECT_EQ(placementOf(b.match, 3), Placement{});
    EXPECT_EQ(placementOf(b.match, 9), (Placement{6, 3}));
}

TEST(ActionBuilder, ASubstituteTakesTheZoneOfThePlayerItReplaced)
{
    ScoutingMatchBuilder b;
    b.lineup(1).substitute(4, 7, 0);
    EXPECT_EQ(placementOf(b.match, 7), (Placement{4, 0}));
    EXPECT_EQ(placementOf(b.match, 4), Placement{});
}

TEST(CourtSituation, GridShowsTheRosterOrTheSixInZoneOrder)
{
    ScoutingMatchBuilder b;
    // Reduces the players to their ids, so that order and content can be compared and printed.
    auto ids = [](const std::vector<const Player*>& players) {
        std::vector<qint64> out;
        for (const Player* p : players)
            out.push_back(p->id);
        return out;
    };
    const std::vector<qint64> roster = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    EXPECT_EQ(ids(CourtSituation::of(b.match, 1).gridPlayers(b.match, false)), roster);

    b.lineup(1, true, 1);
    const CourtSituation court = CourtSituation::of(b.match, 1);
    // With the manual rotation 1, zone 1 holds player 2 and zone 6 holds player 1, so the list
    // starts at 2 and ends with 1.
    EXPECT_EQ(ids(court.gridPlayers(b.match, false)), (std::vector<qint64>{2, 3, 4, 5, 6, 1}));
    // The flag asks for the full roster even though a lineup exists.
    EXPECT_EQ(ids(court.gridPlayers(b.match, true)), roster);

    // An id that names no player of the match is left out of the strip.
    b.match.lineups.back().start[2] = 42;
    // The situation is taken afresh after the lineup was changed. start[2] was player 3, so the
    // list closes up to five players without a gap.
    EXPECT_EQ(ids(CourtSituation::of(b.match, 1).gridPlayers(b.match, false)), (std::vector<qint64>{2, 4, 5, 6, 1}));
}

}  // namespace
