/*
 * Checks the draft from which a starting lineup is built: players go into the active zone one by
 * one, tapping a zone frees it, a libero and its covers can be set, and build gives a Lineup for a
 * set number once the six zones are filled. Each test drives one draft step by step, so an
 * expectation depends on the calls before it. The roster is passed in as an argument, and the
 * available players and libero candidates are filtered from it.
 */
#include "logic/lineup/LineupDraft.h"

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

TEST(LineupDraft, ANewSetFillsTheZonesInOrder)
{
    ScoutingMatchBuilder b;
    LineupDraft draft;
    EXPECT_EQ(draft.activeZone(), 1);
    EXPECT_TRUE(draft.weServe());
    EXPECT_EQ(draft.emptyZones(), 6);
    // With zones still empty, build answers an empty optional instead of a partial lineup.
    EXPECT_FALSE(draft.build(1).has_value());
    // The order of assigning is the order of the zones: 4 goes to zone 1, 2 to zone 2, and so on
    // to 3 in zone 6, which is the order start must show after build.
    for (qint64 id : { 4, 2, 6, 1, 5, 3 })
        EXPECT_TRUE(draft.assign(id));
    // Zone 0 means that no zone is waiting for a player.
    EXPECT_EQ(draft.activeZone(), 0);
    EXPECT_TRUE(draft.complete());
    EXPECT_FALSE(draft.assign(7)) << "every zone is filled";
    EXPECT_EQ(idsOf(draft.available(b.match.players)), (std::vector<qint64> { 7, 8, 9 }));

    draft.setWeServe(false);
    draft.setSetter(2);
    const auto lineup = draft.build(3);
    ASSERT_TRUE(lineup.has_value());
    EXPECT_EQ(lineup->setId, 3);
    EXPECT_EQ(lineup->start, (std::vector<qint64> { 4, 2, 6, 1, 5, 3 }));
    EXPECT_FALSE(lineup->firstServe);
    EXPECT_EQ(lineup->setterId, 2);
    EXPECT_TRUE(lineup->liberos.empty());
    EXPECT_TRUE(lineup->subs.empty());
    EXPECT_EQ(lineup->manualRotation, 0);
}

TEST(LineupDraft, FreeingAZoneDropsItsPlayerFromSetterAndCovers)
{
    ScoutingMatchBuilder b;
    Lineup existing;
    existing.start = { 1, 2, 3, 4, 5, 6 };
    existing.setterId = 3;
    existing.liberos = { LiberoSlot { 9, { 3, 6 } } };
    LineupDraft draft(&existing);
    EXPECT_EQ(draft.activeZone(), 0);

    // Player 3 stands in zone 3, is the setter and is one of the two covered players, so a single
    // tap has to clear all three places: the covers shrink from 3 and 6 to 6 alone.
    draft.tapZone(3);
    EXPECT_EQ(draft.activeZone(), 3);
    EXPECT_FALSE(draft.zone(3).has_value());
    EXPECT_EQ(draft.emptyZones(), 1);
    EXPECT_FALSE(draft.setterId().has_value());
    EXPECT_EQ(draft.covers(), (std::vector<qint64> { 6 }));
    EXPECT_EQ(draft.liberoIds(), (std::vector<qint64> { 9 })) << "the libero list is not touched";
    EXPECT_EQ(idsOf(draft.available(b.match.players)), (std::vector<qint64> { 3, 7, 8 }))
        << "back among the roster chips; the libero never is";

    draft.tapZone(5); // a second zone freed: zone 5 waits now
    EXPECT_EQ(draft.activeZone(), 5);
    // The tapped zone 5 goes before zone 3, although 3 is lower and was freed earlier.
    draft.assign(8);
    EXPECT_EQ(draft.zone(5), 8);
    EXPECT_EQ(draft.activeZone(), 3) << "then the first empty zone";
    draft.assign(7);
    EXPECT_EQ(draft.zone(3), 7);
    EXPECT_TRUE(draft.complete());
}

TEST(LineupDraft, LiberoCandidatesAndSlots)
{
    ScoutingMatchBuilder b;
    b.match.players[7].roles = { QStringLiteral("Libero") }; // player 8
    LineupDraft draft;
    for (qint64 id : { 1, 2, 3, 4, 5, 6 })
        draft.assign(id);
    // Outside the zones: 7, 8 and 9; liberos by role first, then by shirt number.
    EXPECT_EQ(idsOf(draft.liberoCandidates(b.match.players)), (std::vector<qint64> { 8, 9, 7 }));
    // The answer is the index of the slot used. Given an index, as further down, the call replaces
    // that slot instead.
    EXPECT_EQ(draft.placeLibero(9), 0);
    EXPECT_EQ(idsOf(draft.liberoCandidates(b.match.players)), (std::vector<qint64> { 8, 7 }));
    EXPECT_EQ(idsOf(draft.liberoCandidates(b.match.players, 0)), (std::vector<qint64> { 8, 9, 7 }))
        << "the libero being replaced is a candidate";
    draft.setCovers({ 2, 5 });
    EXPECT_EQ(draft.placeLibero(8, 0), 0);
    EXPECT_EQ(draft.covers(), (std::vector<qint64> { 2, 5 })) << "replacing keeps the covers";
    EXPECT_EQ(idsOf(draft.available(b.match.players)), (std::vector<qint64> { 7, 9 }));
    EXPECT_EQ(draft.build(1)->liberos, (std::vector<LiberoSlot> { { 8, { 2, 5 } } }));

    draft.removeFirstLibero();
    EXPECT_TRUE(draft.liberoIds().empty());
    EXPECT_TRUE(draft.covers().empty());

    // With every player in a zone or a libero there is no candidate.
    b.match.players.resize(6);
    EXPECT_TRUE(draft.liberoCandidates(b.match.players).empty());
}

TEST(LineupDraft, AnExistingLineupIsTakenAsItStands)
{
    Lineup existing;
    existing.start = { 1, 2, 42, 4 }; // built elsewhere: short, with an unknown id
    existing.firstServe = false;
    existing.subs = { { 1, 7, 4 } };
    existing.manualRotation = 3;
    existing.liberos = { LiberoSlot { 9, { 4 } }, LiberoSlot { 8, { 2 } } };
    LineupDraft draft(&existing);
    EXPECT_EQ(draft.zone(3), 42) << "an unknown id fills its zone";
    EXPECT_FALSE(draft.zone(5).has_value());
    EXPECT_EQ(draft.activeZone(), 5);
    EXPECT_FALSE(draft.weServe());
    EXPECT_EQ(draft.liberoIds(), (std::vector<qint64> { 9, 8 }));
    EXPECT_EQ(draft.covers(), (std::vector<qint64> { 4 }));
    draft.assign(5);
    draft.assign(6);
    const auto lineup = draft.build(2);
    ASSERT_TRUE(lineup.has_value());
    EXPECT_EQ(lineup->start, (std::vector<qint64> { 1, 2, 42, 4, 5, 6 }));
    EXPECT_EQ(lineup->liberos, (std::vector<LiberoSlot> { { 9, { 4 } } })) << "only the first libero is kept";
    // The draft does not carry the substitution and the manual rotation through to build. An edit
    // of a set already under way has to add them back, as LineupEdit::keepingSetHistory does.
    EXPECT_TRUE(lineup->subs.empty());
    EXPECT_EQ(lineup->manualRotation, 0);
}

} // namespace
