#include "logic/lineup/CoversSelection.h"
#include "logic/lineup/LiberoChange.h"
#include "logic/lineup/LiberoLine.h"
#include "logic/lineup/LineupEdit.h"
#include "logic/lineup/Substitutions.h"
#include "logic/rules/MatchRules.h"

#include "logic/scouting/CourtSituation.h"
#include "logic/scouting/ScoutingMatchBuilder.h"

#include <gtest/gtest.h>

namespace {

std::vector<qint64> idsOf(const std::vector<const Player*>& players)
{
    std::vector<qint64> ids;
    for (const Player* p : players)
        ids.push_back(p->id);
    return ids;
}

TEST(LiberoLine, FollowsTheCoveredPlayerThroughTheRotations)
{
    ScoutingMatchBuilder b;
    b.lineup(1, true, 1).liberos = { LiberoSlot { 9, { 6 } } };
    // Rotation 1, serving: player 6 stands in zone 5.
    auto line = LiberoLine::of(b.match, 1);
    ASSERT_TRUE(line.has_value());
    EXPECT_EQ(line->liberoId, 9);
    ASSERT_NE(line->libero, nullptr);
    EXPECT_EQ(line->libero->number, 19);
    EXPECT_TRUE(line->onCourt);

    b.lost(1); // receiving now, 6 still in zone 5
    EXPECT_TRUE(LiberoLine::of(b.match, 1)->onCourt);
    b.won(1); // side-out: 6 moves to zone 4, the front row
    EXPECT_EQ(CourtSituation::of(b.match, 1).zoneOf(6), 4);
    EXPECT_FALSE(LiberoLine::of(b.match, 1)->onCourt);
    b.match.lineupOfSet(1)->manualRotation = -2; // rotation 5: 6 serves from zone 1
    EXPECT_FALSE(LiberoLine::of(b.match, 1)->onCourt) << "a libero never replaces the server";
    b.match.lineupOfSet(1)->manualRotation = -1; // rotation 0: 6 in zone 6
    EXPECT_TRUE(LiberoLine::of(b.match, 1)->onCourt);
}

TEST(LiberoLine, EmptyCoversReplaceTheMiddlesAndAnySlotCountsAsOnCourt)
{
    ScoutingMatchBuilder b;
    Lineup& lineup = b.lineup(1, false); // receiving: zones 1, 5, 6 are examined
    lineup.liberos = { LiberoSlot { 9, {} } };
    EXPECT_TRUE(LiberoLine::of(b.match, 1)->onCourt) << "middle 6 in zone 6";
    // Serving in rotation 2: middle 3 serves from zone 1 and middle 6 is in the front row.
    b.match.lineupOfSet(1)->firstServe = true;
    b.match.lineupOfSet(1)->manualRotation = 2;
    EXPECT_FALSE(LiberoLine::of(b.match, 1)->onCourt);
    b.match.lineupOfSet(1)->firstServe = false;

    // Two slots; only the second one's player (1, in zone 1) is in the back row.
    b.match.lineupOfSet(1)->manualRotation = 0;
    b.match.lineupOfSet(1)->liberos = { LiberoSlot { 8, { 4 } }, LiberoSlot { 9, { 1 } } };
    const auto line = LiberoLine::of(b.match, 1);
    EXPECT_EQ(line->liberoId, 8) << "the first slot is the one named";
    EXPECT_TRUE(line->onCourt) << "the second libero stands in zone 1";

    b.match.lineupOfSet(1)->liberos.front().id = 77;
    EXPECT_EQ(LiberoLine::of(b.match, 1)->libero, nullptr);
    b.match.lineupOfSet(1)->liberos.clear();
    EXPECT_FALSE(LiberoLine::of(b.match, 1).has_value());
    b.match.lineupOfSet(1)->liberos = { LiberoSlot { 9, {} } };
    b.match.liveScouting = false;
    EXPECT_FALSE(LiberoLine::of(b.match, 1).has_value());
}

TEST(Substitutions, ChoicesListTheRotationPlayersAndABenchWithoutLiberos)
{
    ScoutingMatchBuilder b;
    Lineup& lineup = b.lineup(1, true, 1);
    lineup.liberos = { LiberoSlot { 9, { 6 } } };
    lineup.start[2] = 42; // not a player of the match
    const auto choices = Substitutions::choicesOf(b.match, 1);
    // Rotation 1: zones 1..6 hold 2, 42, 4, 5, 6, 1; the libero stands in for 6 in
    // zone 5, and 6 is the one offered there.
    EXPECT_EQ(idsOf(choices.onCourt), (std::vector<qint64> { 2, 4, 5, 6, 1 }));
    EXPECT_EQ(idsOf(choices.bench), (std::vector<qint64> { 3, 7, 8 }));

    b.match.lineups.clear();
    EXPECT_TRUE(Substitutions::choicesOf(b.match, 1).onCourt.empty());
}

TEST(Substitutions, RecordsAfterTheRalliesPlayedAndTakesTheLiberosPlayerForTheLibero)
{
    ScoutingMatchBuilder b;
    b.lineup(1, true, 1).liberos = { LiberoSlot { 9, { 6 } } };
    auto outcome = Substitutions::record(b.match, 1, 2, 7);
    EXPECT_TRUE(outcome.recorded);
    EXPECT_EQ(outcome.at, 0) << "before the first rally";
    EXPECT_EQ(outcome.count, 1);

    b.won(1, 10);
    b.lost(1, 7);
    // The libero stands in zone 5 for player 6 (we serve): naming it takes 6 off.
    ASSERT_EQ(CourtSituation::of(b.match, 1).zones()[4], 9);
    outcome = Substitutions::record(b.match, 1, 9, 8);
    EXPECT_TRUE(outcome.recorded);
    EXPECT_EQ(outcome.out, 6);
    EXPECT_EQ(outcome.at, 17);
    EXPECT_EQ(outcome.count, 2);
    EXPECT_EQ(b.match.lineupOfSet(1)->subs.back(), (SubEvent { 6, 8, 17 }));
    // The substitute of a covered player is covered too: the libero stays in.
    EXPECT_EQ(CourtSituation::of(b.match, 1).zones()[4], 9);

    outcome = Substitutions::record(b.match, 1, 3, 6); // 3 is on court; 6 comes back
    EXPECT_TRUE(outcome.recorded);
    outcome = Substitutions::record(b.match, 1, 3, 1); // 3 is on the bench now
    EXPECT_FALSE(outcome.recorded);
    EXPECT_EQ(outcome.count, 3);
}

TEST(LiberoChange, CandidatesCoverChoicesAndApplying)
{
    ScoutingMatchBuilder b;
    Lineup& lineup = b.lineup(1);
    lineup.subs = { { 2, 8, 3 } };
    lineup.liberos = { LiberoSlot { 9, { 3, 6 } }, LiberoSlot { 7, {} } };
    // Not among the six: 2 (went off), 7 and 9; the libero by role first.
    EXPECT_EQ(idsOf(LiberoChange::candidates(b.match, lineup)), (std::vector<qint64> { 9, 2, 7 }));
    EXPECT_EQ(idsOf(LiberoChange::coverChoices(b.match, lineup)), (std::vector<qint64> { 1, 8, 3, 4, 5, 6 }));
    EXPECT_EQ(LiberoChange::initialCovers(lineup), (std::vector<qint64> { 3, 6 }));

    LiberoChange::apply(lineup, 7, { 3, 6 });
    ASSERT_EQ(lineup.liberos.size(), 1u);
    EXPECT_EQ(lineup.liberos[0], (LiberoSlot { 7, { 3, 6 } }));
    EXPECT_EQ(lineup.subs.size(), 1u) << "a libero change is not a substitution";
    LiberoChange::remove(lineup);
    EXPECT_TRUE(lineup.liberos.empty());
    EXPECT_TRUE(LiberoChange::initialCovers(lineup).empty());
}

TEST(CoversSelection, AtMostTwoInTheOrderChosen)
{
    CoversSelection s({ 6, 42, 3, 5 }, { 1, 2, 3, 4, 5, 6 });
    EXPECT_EQ(s.selected(), (std::vector<qint64> { 6, 3 })) << "offered ids only, two at most";
    EXPECT_TRUE(s.isFull());
    EXPECT_FALSE(s.isEnabled(1));
    EXPECT_TRUE(s.isEnabled(6));
    EXPECT_FALSE(s.toggle(1)) << "a third player cannot be chosen";
    EXPECT_TRUE(s.toggle(6));
    EXPECT_FALSE(s.isFull());
    EXPECT_TRUE(s.isEnabled(1));
    EXPECT_FALSE(s.toggle(42)) << "not offered";
    EXPECT_TRUE(s.toggle(1));
    EXPECT_EQ(s.selected(), (std::vector<qint64> { 3, 1 }));
    EXPECT_TRUE(s.toggle(3));
    EXPECT_TRUE(s.toggle(1));
    EXPECT_TRUE(s.selected().empty()) << "an empty answer is allowed";
}

TEST(LineupEdit, EditingTheCurrentSetKeepsItsSubstitutionsAndRotation)
{
    ScoutingMatchBuilder b;
    b.lineup(1, true, 2);
    b.won(1, 3);
    b.lost(1);
    b.won(1); // one side-out
    ASSERT_TRUE(Substitutions::record(b.match, 1, 4, 7).recorded);
    ASSERT_TRUE(Substitutions::record(b.match, 1, 7, 8).recorded);
    const CourtSituation before = CourtSituation::of(b.match, 1);
    const RalliesOnCourt ralliesBefore = ralliesOnCourtInSet(b.match, 1);

    // The editor answers the same start with a setter and a libero, no history.
    Lineup edited;
    edited.setId = 1;
    edited.start = { 1, 2, 3, 4, 5, 6 };
    edited.setterId = 1;
    edited.liberos = { LiberoSlot { 9, { 2 } } };
    LineupEdit::store(b.match, LineupEdit::keepingSetHistory(b.match.lineupOfSet(1), edited));

    ASSERT_EQ(b.match.lineups.size(), 1u);
    const Lineup& stored = *b.match.lineupOfSet(1);
    EXPECT_EQ(stored.subs.size(), 2u);
    EXPECT_EQ(stored.manualRotation, 2);
    EXPECT_EQ(stored.setterId, 1);
    const CourtSituation after = CourtSituation::of(b.match, 1);
    EXPECT_EQ(after.rotation, before.rotation);
    EXPECT_EQ(after.lineup->rotatedZones(after.rotation), before.lineup->rotatedZones(before.rotation));
    EXPECT_EQ(ralliesOnCourtInSet(b.match, 1), ralliesBefore);

    // A set without a lineup takes the editor's answer as it is.
    Lineup fresh = edited;
    fresh.setId = 2;
    LineupEdit::store(b.match, LineupEdit::keepingSetHistory(b.match.lineupOfSet(2), fresh));
    EXPECT_TRUE(b.match.lineupOfSet(2)->subs.empty());
    EXPECT_EQ(b.match.lineupOfSet(2)->manualRotation, 0);
}

TEST(LineupEdit, StoreReplacesEveryLineupOfTheSet)
{
    ScoutingMatchBuilder b;
    b.lineup(2);
    b.lineup(1);
    b.lineup(2, false);
    Lineup l;
    l.setId = 2;
    l.start = { 6, 5, 4, 3, 2, 1 };
    LineupEdit::store(b.match, l);
    ASSERT_EQ(b.match.lineups.size(), 2u);
    EXPECT_EQ(b.match.lineups[0].setId, 1);
    EXPECT_EQ(b.match.lineups[1], l);
}

} // namespace
